# The include table refuses each kind of crossing: small trees of one or
# two files, each with one fault, must fail the check with a message that
# names the file; the real tree must pass. A file moved across a boundary
# (media/colour.cpp into pictures/) is among them.
#   cmake -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch folder> -P include_rules_test.cmake
cmake_minimum_required(VERSION 3.25)
set(check ${SOURCE_DIR}/cmake/check_includes.cmake)

function(run_check root result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${check}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${rc} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

run_check(${SOURCE_DIR} rc out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the source tree breaks its own include table:\n${out}")
endif()

file(READ ${SOURCE_DIR}/cli/media/colour.cpp moved)
# name | file in the small tree | its text | what the failure names
set(cases
  "a layer includes one above it|cli/plumbing/output_file.cpp|#include \"cli/media/colour.h\"|cli/plumbing/output_file.cpp: \"cli/media/colour.h\""
  "the renderer includes the module boundary|render/frame.h|#include \"host/picture_layout.h\"|render/frame.h: \"host/picture_layout.h\""
  "the renderer includes an OS header|render/frame.h|#include <unistd.h>|render/frame.h: <unistd.h>"
  "an adapter includes the CLI|adapters/frei0r/mixer.cpp|#include \"cli/pictures/picture.h\"|adapters/frei0r/mixer.cpp: \"cli/pictures/picture.h\""
  "the shared pictures include the CLI|common/image.h|#include \"cli/plumbing/cli_error.h\"|common/image.h: \"cli/plumbing/cli_error.h\""
  "a folder without a row|cli/extra/thing.cpp|// a source of its own|cli/extra/: not in the include table"
  "a file moved down a layer|cli/pictures/colour.cpp|MOVED|cli/pictures/colour.cpp: \"cli/media/colour.h\"")
set(failed "")
set(n 0)
foreach(row IN LISTS cases)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 text)
  list(GET fields 3 expected)
  if(text STREQUAL "MOVED")
    set(text "${moved}")
  endif()
  set(root ${WORK_DIR}/case${n})
  math(EXPR n "${n} + 1")
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/${file} "${text}\n")
  run_check(${root} rc out)
  string(FIND "${out}" "${expected}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    list(APPEND failed "${name}: expected a failure naming ${expected}, got (exit ${rc}):\n${out}")
  endif()
  file(REMOVE_RECURSE ${root})
endforeach()
if(failed)
  list(JOIN failed "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "include table: the tree passes; ${n} planted crossings each refused")
