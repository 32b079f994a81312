# Writes a source file that carries a compiled resource file (.res) in the
# module as an ELF note of owner "KELP", type 1: the host build's form of the
# resource section, which the platform layer's resource functions read.
#   -DRES=<file.res> -DOUT=<file.cpp>
file(SIZE "${RES}" _size)
# The digest makes the source change whenever the resources do, so that a
# compiler cache never hands back an object with older resources.
file(SHA256 "${RES}" _digest)
file(TO_CMAKE_PATH "${RES}" _path)
set(_text "// Generated: the module's compiled resources as a note of the image.\n")
string(APPEND _text "__asm__(\"# resources ${_digest}\\n\"\n")
string(APPEND _text "        \".pushsection .note.kelp.resources,\\\"a\\\",@note\\n\"\n")
string(APPEND _text "        \".balign 4\\n.long 5\\n.long ${_size}\\n.long 1\\n.asciz \\\"KELP\\\"\\n.balign 4\\n\"\n")
string(APPEND _text "        \".incbin \\\"${_path}\\\"\\n.balign 4\\n.popsection\\n\");\n")
file(WRITE "${OUT}.tmp" "${_text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.tmp" "${OUT}")
file(REMOVE "${OUT}.tmp")
