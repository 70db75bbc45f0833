# The layering rule of src/: a folder includes only from itself and the folders below
# it. Every #include "folder/file" line of every source file under SOURCE_DIR is read;
# the check fails on an include from a folder above, on an include that names no
# folder, and on a folder (of a file or of an include) missing from the order.
#   cmake -DSOURCE_DIR=<src> -P include_order.cmake
#
# Bottom to top. A new folder is placed here (and in README.md's source layout).
set(order resources platform storage program act render print actfile register shell qt)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "${SOURCE_DIR} is not a folder")
endif()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" LIST_DIRECTORIES false
     "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hpp" "${SOURCE_DIR}/*.c" "${SOURCE_DIR}/*.cc" "${SOURCE_DIR}/*.cpp")
list(SORT files)

set(faults "")
set(checked 0)
foreach(file IN LISTS files)
  string(FIND "${file}" "/" slash)
  if(slash LESS 0)
    string(APPEND faults "\n  ${file}: a source file outside the folders")
    continue()
  endif()
  string(SUBSTRING "${file}" 0 ${slash} folder)
  list(FIND order "${folder}" level)
  if(level LESS 0)
    string(APPEND faults "\n  ${file}: the folder ${folder} has no place in the order")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" target "${line}")
    math(EXPR checked "${checked} + 1")
    string(FIND "${target}" "/" tslash)
    if(tslash LESS 0)
      string(APPEND faults "\n  ${file}: #include \"${target}\" names no folder")
      continue()
    endif()
    string(SUBSTRING "${target}" 0 ${tslash} tfolder)
    list(FIND order "${tfolder}" tlevel)
    if(tlevel LESS 0)
      string(APPEND faults "\n  ${file}: #include \"${target}\": the folder ${tfolder} has no place in the order")
    elseif(tlevel GREATER level)
      string(APPEND faults "\n  ${file}: #include \"${target}\": ${folder} may not include from ${tfolder}, which is above it")
    endif()
  endforeach()
endforeach()

list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no source files under ${SOURCE_DIR}")
endif()
if(faults)
  message(FATAL_ERROR "the layering is broken (bottom to top: ${order}):${faults}")
endif()
message(STATUS "${count} files, ${checked} includes: every one from its own folder or one below")
