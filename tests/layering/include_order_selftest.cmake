# The include check fails where it must: run on copies of the tree with one planted
# fault each, it fails and names the planted file; run on the untouched copy it passes.
#   cmake -DSOURCE_DIR=<src> -DWORK_DIR=<scratch> -DCHECK=<include_order.cmake> -P include_order_selftest.cmake

function(run_check tree result_var output_var)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${tree} -P "${CHECK}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result_var} "${result}" PARENT_SCOPE)
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

function(fresh_copy tree)
  file(REMOVE_RECURSE "${tree}")
  file(COPY "${SOURCE_DIR}/" DESTINATION "${tree}")
endfunction()

set(tree "${WORK_DIR}/src")

fresh_copy("${tree}")
run_check("${tree}" result out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the untouched copy fails:\n${out}")
endif()

# file to plant in | line planted at its end | what the message must name
set(cases
  "storage/ini_access.cpp|#include \"shell/commands.h\"|storage/ini_access.cpp: #include \"shell/commands.h\""
  "platform/ui.h|  #  include \"qt/dialog_qt.h\"  // indented|platform/ui.h: #include \"qt/dialog_qt.h\""
  "render/preview.cpp|#include \"print/print.h\"|render may not include from print"
  "act/act_image.cpp|#include <shell/startup.h>|act/act_image.cpp: #include <shell/startup.h>: act may not include from shell"
  "storage/ini_access.h|# include <qt/dialog_qt.h>|storage may not include from qt"
  "act/act.h|#include \"act.h\"|names no folder"
  "program/program.h|#include \"extras/more.h\"|the folder extras has no place"
  "extras/new.cpp|#include \"resources/ids.h\"|the folder extras has no place"
)
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 expected)
  fresh_copy("${tree}")
  file(APPEND "${tree}/${file}" "\n${line}\n")
  run_check("${tree}" result out)
  if(result EQUAL 0)
    message(FATAL_ERROR "the check passes with '${line}' planted in ${file}:\n${out}")
  endif()
  string(FIND "${out}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the check failed without naming '${expected}':\n${out}")
  endif()
  message(STATUS "planted in ${file}: refused")
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
