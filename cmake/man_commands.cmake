# Writes a help2man include file with one section, COMMANDS, holding the
# --help of each of the program's commands, so the man page says what
# every command says. Run with cmake -P; PROGRAM, COMMANDS (comma-separated) and
# OUTPUT are set by the caller.
foreach(var PROGRAM COMMANDS OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "man_commands.cmake: ${var} is not set")
  endif()
endforeach()
string(REPLACE "," ";" COMMANDS "${COMMANDS}")
set(text "[COMMANDS]\n")
foreach(command IN LISTS COMMANDS)
  execute_process(COMMAND ${PROGRAM} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "man_commands.cmake: '${PROGRAM} ${command} --help' failed")
  endif()
  # roff: backslashes and dashes escaped, no line may start with a control character.
  string(REPLACE "\\" "\\\\" help "${help}")
  string(REPLACE "-" "\\-" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND text ".SS \"quadroll ${command}\"\n.nf\n${help}.fi\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
