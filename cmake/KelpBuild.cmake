# Build helpers shared by every folder of the tree.
#
# A deliverable is a shared library whose published names are listed, one per
# line, in <folder>/<name>.exports. Its sources are compiled once into an object
# library; the shared library and a static library for the tests are made from
# the same objects.

function(kelp_want out name)
  list(FIND KELP_DELIVERABLES "${name}" _i)
  if(_i GREATER -1)
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

function(kelp_want_any out)
  set(_any OFF)
  foreach(n IN LISTS ARGN)
    list(FIND KELP_DELIVERABLES "${n}" _i)
    if(_i GREATER -1)
      set(_any ON)
    endif()
  endforeach()
  set(${out} ${_any} PARENT_SCOPE)
endfunction()

# Collect the .cpp files below a folder (new files are picked up on the next build).
function(kelp_glob_sources out dir)
  file(GLOB_RECURSE _s CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  set(${out} ${_s} PARENT_SCOPE)
endfunction()

# Libraries a Windows deliverable links against.
set(KELP_WIN32_SYSTEM_LIBS kernel32 user32 gdi32 advapi32 winspool spoolss comdlg32 comctl32 shell32 ole32 version crypt32 mscms)

# kelp_add_deliverable(NAME [STRICT] [STRICT_PREFIX P] SOURCES ... LINK ...):
# with STRICT every published name must be exported, with STRICT_PREFIX every
# published name that starts with P (the build and the export check fail else).
function(kelp_add_deliverable name)
  cmake_parse_arguments(K "STRICT" "STRICT_PREFIX" "SOURCES;LINK" ${ARGN})
  set(_strict ${KELP_EXPORTS_STRICT})
  if(K_STRICT)
    set(_strict ON)
  endif()
  set(_list "${CMAKE_CURRENT_SOURCE_DIR}/${name}.exports")
  if(NOT EXISTS "${_list}")
    message(FATAL_ERROR "missing export list ${_list}")
  endif()
  file(STRINGS "${_list}" _names REGEX "^[A-Za-z_][A-Za-z0-9_]*$")

  add_library(${name}_objs OBJECT ${K_SOURCES})
  target_link_libraries(${name}_objs PUBLIC ${K_LINK})
  target_include_directories(${name}_objs PUBLIC ${PROJECT_SOURCE_DIR})

  add_library(${name} SHARED $<TARGET_OBJECTS:${name}_objs>)
  target_link_libraries(${name} PRIVATE ${K_LINK})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME "${name}"
                        LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin"
                        RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${_list}")

  if(KELP_WINDOWS)
    set(_def "${CMAKE_CURRENT_BINARY_DIR}/${name}.def")
    find_program(KELP_NM_WIN NAMES ${KELP_TOOL_PREFIX}nm nm REQUIRED)
    add_custom_command(OUTPUT "${_def}"
      COMMAND ${CMAKE_COMMAND} -DNM=${KELP_NM_WIN} "-DOBJECTS=$<JOIN:$<TARGET_OBJECTS:${name}_objs>,|>"
              -DLIST=${_list} -DNAME=${name} -DOUT=${_def} -DSTRICT=${_strict} -DSTRICT_PREFIX=${K_STRICT_PREFIX}
              -P ${PROJECT_SOURCE_DIR}/cmake/MakeDef.cmake
      DEPENDS $<TARGET_OBJECTS:${name}_objs> ${_list} ${PROJECT_SOURCE_DIR}/cmake/MakeDef.cmake
      VERBATIM)
    add_custom_target(${name}_def DEPENDS "${_def}")
    add_dependencies(${name} ${name}_def)
    target_sources(${name} PRIVATE "${_def}")
    target_link_libraries(${name} PRIVATE ${KELP_WIN32_SYSTEM_LIBS})
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--exclude-all-symbols)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      target_link_options(${name} PRIVATE -Wl,--kill-at -Wl,--enable-stdcall-fixup)
    endif()
  else()
    set(_vs "${CMAKE_CURRENT_BINARY_DIR}/${name}.map")
    # The sandbox loader plays the Windows loader and calls the module's entry
    # point by name, so the host build always exports DllMain.
    set(_text "{\n  global:\n")
    if(NOT "DllMain" IN_LIST _names)
      string(APPEND _text "    DllMain;\n")
    endif()
    foreach(n IN LISTS _names)
      string(APPEND _text "    ${n};\n")
    endforeach()
    string(APPEND _text "  local:\n    *;\n};\n")
    file(GENERATE OUTPUT "${_vs}" CONTENT "${_text}")
    target_link_options(${name} PRIVATE "-Wl,--version-script=${_vs}")
    # clang leaves the sanitizer run time to the executable, so a sanitized
    # shared library has undefined references by design.
    if(NOT (KELP_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
      target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${_vs}")
  endif()

  if(NOT KELP_WINDOWS OR KELP_WINE_TESTS)
    # The tests link the same objects statically to reach internal functions.
    add_library(${name}_static STATIC $<TARGET_OBJECTS:${name}_objs>)
    target_link_libraries(${name}_static PUBLIC ${K_LINK})
    target_include_directories(${name}_static PUBLIC ${PROJECT_SOURCE_DIR})
  endif()

  set_property(GLOBAL APPEND PROPERTY KELP_DELIVERABLE_TARGETS ${name})
  set_property(GLOBAL PROPERTY KELP_EXPORTS_${name} "${_list}")
  if(_strict)
    set_property(GLOBAL APPEND PROPERTY KELP_STRICT_DELIVERABLES ${name})
  endif()
  if(K_STRICT_PREFIX)
    set_property(GLOBAL APPEND PROPERTY KELP_STRICT_PREFIXES "${name}:${K_STRICT_PREFIX}")
  endif()
endfunction()

# Adds the export check over every deliverable of this build: a test on the
# host, a build step (target export-check) everywhere.
function(kelp_add_export_check)
  get_property(_targets GLOBAL PROPERTY KELP_DELIVERABLE_TARGETS)
  if(KELP_WINDOWS)
    set(_format pe)
    find_program(KELP_OBJDUMP NAMES ${CMAKE_OBJDUMP} ${KELP_TOOL_PREFIX}objdump objdump REQUIRED)
    set(_tool "${KELP_OBJDUMP}")
  else()
    set(_format elf)
    find_program(KELP_NM NAMES nm REQUIRED)
    set(_tool "${KELP_NM}")
  endif()
  set(_args)
  set(_deps)
  foreach(t IN LISTS _targets)
    get_property(_list GLOBAL PROPERTY KELP_EXPORTS_${t})
    list(APPEND _args "$<TARGET_FILE:${t}>=${_list}")
    list(APPEND _deps ${t})
  endforeach()
  string(REPLACE ";" "|" _joined "${_args}")
  get_property(_strict_names GLOBAL PROPERTY KELP_STRICT_DELIVERABLES)
  string(REPLACE ";" "|" _strict_joined "${_strict_names}")
  get_property(_strict_prefixes GLOBAL PROPERTY KELP_STRICT_PREFIXES)
  string(REPLACE ";" "|" _prefixes_joined "${_strict_prefixes}")
  set(_cmd ${CMAKE_COMMAND} -DFORMAT=${_format} -DTOOL=${_tool} "-DLIBS=${_joined}"
           -DSTRICT=${KELP_EXPORTS_STRICT} "-DSTRICT_LIBS=${_strict_joined}"
           "-DSTRICT_PREFIXES=${_prefixes_joined}"
           -P ${PROJECT_SOURCE_DIR}/cmake/ExportCheck.cmake)
  add_custom_target(export-check ALL COMMAND ${_cmd} DEPENDS ${_deps} VERBATIM)
  if(KELP_BUILD_TESTS)
    add_test(NAME export_check COMMAND ${_cmd})
  endif()
endfunction()

# kelp_test_code_options(TARGET): the test programs' own code is built without
# optimisation in the sanitized debug builds. It is glue around the libraries
# (which keep their -O1 and all their checks), and unoptimised it compiles in
# half the time; the sanitizers check it all the same.
function(kelp_test_code_options target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  endif()
endfunction()

# kelp_ccache_for_precompiled_headers(): a ccache launcher of the C and C++
# compiles caches those that read a precompiled header only with the
# sloppiness its manual asks for: pch_defines and time_macros (it cannot see
# the macros or time stamps the header holds), include_file_mtime and
# include_file_ctime (the header is made during the build, just before the
# compiles that read it). The launcher gets them for this build's compiles
# alone, added to what ccache is already set to.
function(kelp_ccache_for_precompiled_headers)
  foreach(_lang C CXX)
    set(_launcher "${CMAKE_${_lang}_COMPILER_LAUNCHER}")
    if(NOT _launcher)
      continue()
    endif()
    list(GET _launcher -1 _ccache)
    get_filename_component(_name "${_ccache}" NAME)
    list(LENGTH _launcher _parts)
    if(NOT _name STREQUAL "ccache" OR NOT _parts EQUAL 1)
      continue()
    endif()
    execute_process(COMMAND ${_ccache} --get-config sloppiness OUTPUT_VARIABLE _have
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REPLACE "," ";" _have "${_have}")
    list(APPEND _have pch_defines time_macros include_file_mtime include_file_ctime)
    list(REMOVE_DUPLICATES _have)
    list(REMOVE_ITEM _have "")
    string(REPLACE ";" "," _sloppiness "${_have}")
    set(CMAKE_${_lang}_COMPILER_LAUNCHER env "CCACHE_SLOPPINESS=${_sloppiness}" ${_ccache} PARENT_SCOPE)
  endforeach()
endfunction()

# kelp_precompile_win32_header(DIR): gives every C++ target defined under DIR
# (recursively) platform/win32.h as its precompiled header, but for those
# that build against the system's headers alone (DISABLE_PRECOMPILE_HEADERS)
# and those that already have one of their own or share another target's.
function(kelp_precompile_win32_header dir)
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t IN LISTS _targets)
    get_target_property(_type ${_t} TYPE)
    if(NOT _type MATCHES "^(OBJECT_LIBRARY|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(_own ${_t} DISABLE_PRECOMPILE_HEADERS)
    get_target_property(_headers ${_t} PRECOMPILE_HEADERS)
    get_target_property(_shared ${_t} PRECOMPILE_HEADERS_REUSE_FROM)
    if(_own OR _headers OR _shared)
      continue()
    endif()
    get_target_property(_sources ${_t} SOURCES)
    set(_cxx OFF)
    foreach(_s IN LISTS _sources)
      if(_s MATCHES "\\.cpp$")
        set(_cxx ON)
        break()
      endif()
    endforeach()
    if(_cxx)
      target_precompile_headers(${_t} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/platform/win32.h>")
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(_d IN LISTS _subdirs)
    kelp_precompile_win32_header("${_d}")
  endforeach()
endfunction()

# kelp_precompile_test_headers(TARGET): the precompiled header the test
# programs share, made with TARGET: the platform layer's declarations (on
# Windows the system's headers), GoogleTest and the standard headers the tests
# use most, which each test file read again before.
function(kelp_precompile_test_headers target)
  # The platform layer's header by its name under the source tree (which
  # every test program has on its include path), so that the generated
  # header names no path of the clone: a clone in another folder then finds
  # the precompiled header, and with it every test file, in a compiler cache.
  target_precompile_headers(${target} PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:\"platform/win32.h\">"
    "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<algorithm$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<cstring$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<functional$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<map$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<set$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<sstream$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<string$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<vector$<ANGLE-R>>")
endfunction()

# kelp_link_build_paths(TARGET): links the one object that knows where this
# build's source and build trees lie (tests/support/build_paths.h). The two
# paths are on that file's command line alone: on every test, fuzz target's
# or benchmark's they made its compile depend on where the clone lies, so
# that a clone in another folder found none of them in a compiler cache.
function(kelp_link_build_paths target)
  if(NOT TARGET kelp_build_paths)
    add_library(kelp_build_paths STATIC ${PROJECT_SOURCE_DIR}/tests/support/build_paths.cpp)
    target_include_directories(kelp_build_paths PUBLIC ${PROJECT_SOURCE_DIR})
    # Two functions that return a text: no precompiled header pays for itself.
    set_target_properties(kelp_build_paths PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
    target_compile_definitions(kelp_build_paths PRIVATE KELP_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                        KELP_BINARY_DIR="${PROJECT_BINARY_DIR}")
  endif()
  target_link_libraries(${target} PUBLIC kelp_build_paths)
endfunction()

# kelp_add_test_suite(NAME SOURCES ... LINK ...): one GoogleTest program.
function(kelp_add_test_suite name)
  cmake_parse_arguments(K "" "" "SOURCES;LINK" ${ARGN})
  if(NOT K_SOURCES)
    return()
  endif()
  add_executable(${name} ${K_SOURCES} ${KELP_SANITIZER_DEFAULTS})
  target_link_libraries(${name} PRIVATE ${K_LINK} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  kelp_test_code_options(${name})
  if(KELP_PRECOMPILE_TESTS AND TARGET kelp_test_pch AND "kelp_test_support" IN_LIST K_LINK)
    set_target_properties(${name} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM kelp_test_pch)
  endif()
  # CTest runs each test in a process of its own. Linked at a fixed address,
  # a program starts without applying its relative relocations (over a
  # million in a sanitized program: the sanitizers' descriptors of its types
  # and globals), a quarter of what an empty test costs. ThreadSanitizer's
  # programs stay position-independent.
  if(NOT KELP_SANITIZE_THREAD AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "KELP_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
