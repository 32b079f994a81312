cmake_policy(SET CMP0057 NEW)
# Writes a module-definition file for a Windows deliverable: the published names
# of LIST that the library's objects define (a name not yet implemented cannot
# be exported; the export check reports it). With STRICT every published name
# is written and a missing one fails the link; with STRICT_PREFIX those that
# start with the prefix.
#   -DNM=<nm> -DOBJECTS="a.obj|b.obj" -DLIST=<exports> -DNAME=<library> -DOUT=<def> [-DSTRICT=ON]  [-DSTRICT_PREFIX=P]
string(REPLACE "|" ";" _objs "${OBJECTS}")
# A target's precompiled header is listed among its objects: it has no symbols.
list(FILTER _objs EXCLUDE REGEX "\\.(gch|pch)$")
file(STRINGS "${LIST}" _published REGEX "^[A-Za-z_][A-Za-z0-9_]*$")
execute_process(COMMAND "${NM}" --defined-only --extern-only ${_objs}
                OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "cannot read the symbols of ${NAME}'s objects")
endif()
string(REPLACE "\n" ";" _lines "${_out}")
set(_defined)
foreach(l IN LISTS _lines)
  if(l MATCHES " [TtDdBbRr] (.+)$")
    list(APPEND _defined "${CMAKE_MATCH_1}")
  endif()
endforeach()
set(_text "LIBRARY ${NAME}\nEXPORTS\n")
foreach(n IN LISTS _published)
  if("${n}" IN_LIST _defined OR "_${n}" IN_LIST _defined)
    string(APPEND _text "    ${n}\n")
  else()
    # 32-bit __stdcall functions carry their argument size: _name@N.
    set(_found "")
    foreach(d IN LISTS _defined)
      if(d MATCHES "^_?${n}@([0-9]+)$")
        set(_found "${n}@${CMAKE_MATCH_1}")
        break()
      endif()
    endforeach()
    if(_found)
      string(APPEND _text "    ${n} = ${_found}\n")
    elseif(STRICT OR (STRICT_PREFIX AND n MATCHES "^${STRICT_PREFIX}"))
      string(APPEND _text "    ${n}\n")
    endif()
  endif()
endforeach()
file(WRITE "${OUT}.tmp" "${_text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.tmp" "${OUT}")
file(REMOVE "${OUT}.tmp")
