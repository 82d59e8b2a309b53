# Writes the program's linker script: the linker's own default script, with the
# functions named in the launch order list placed first in .text, then the
# code of the system archives linked.
#   cmake -DLINKER=<ld.bfd> -DORDER=<list> -DOUT=<script> -P LaunchOrder.cmake
execute_process(COMMAND ${LINKER} --verbose -pie -z pack-relative-relocs
                OUTPUT_VARIABLE verbose RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${LINKER} --verbose failed")
endif()
# The default script is printed between two lines of "=".
string(REGEX MATCH "\n=+\n(.*)\n=+\n" found "${verbose}")
if(NOT found)
    message(FATAL_ERROR "no default script in the output of ${LINKER} --verbose")
endif()
set(script "${CMAKE_MATCH_1}")
file(STRINGS ${ORDER} names REGEX "^\\.text\\.")
list(TRANSFORM names PREPEND "    *(")
list(TRANSFORM names APPEND ")")
# The small system libraries linked from their archives (vantorix_link_archives)
# run at the launch too, and their objects have no section per function: all
# of their code goes with the launch's.
list(APPEND names "    /usr/lib/*.a:(.text .text.*)")
list(JOIN names "\n" gathered)
set(anchor "    *(.text.unlikely .text.*_unlikely .text.unlikely.*)")
string(FIND "${script}" "${anchor}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the default script of ${LINKER} has no place for the launch's functions")
endif()
string(REPLACE "${anchor}" "${gathered}\n${anchor}" script "${script}")
file(WRITE ${OUT}.new "${script}\n")
file(RENAME ${OUT}.new ${OUT})
