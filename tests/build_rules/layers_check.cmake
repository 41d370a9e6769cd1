# The layer check on a small tree of its own: it must fail, and refuse
# exactly the includes that are marked "refused" there, in every spelling
# (from the root, through "../", in angle brackets), and nothing else.
#   cmake -DSOURCE=<project root> -P layers_check.cmake
cmake_minimum_required(VERSION 3.20)
set(tree ${CMAKE_CURRENT_LIST_DIR}/layers)

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -P ${SOURCE}/cmake/layers.cmake
                RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with bad includes:\n${output}")
endif()

set(expected "")
file(GLOB_RECURSE sources RELATIVE ${tree} ${tree}/*.h ${tree}/*.cpp)
foreach(file IN LISTS sources)
  file(STRINGS ${tree}/${file} lines REGEX "// refused")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#include [\"<]([^\">]*)[\">].*" "\\1" include "${line}")
    list(APPEND expected "${file}: ${include}")
  endforeach()
endforeach()

set(reported "")
string(REGEX MATCHALL "[^\n]+: #include \"[^\"]*\"" lines "${output}")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^(.*): #include \"(.*)\"$" "\\1: \\2" entry "${line}")
  list(APPEND reported "${entry}")
endforeach()

list(SORT expected)
list(SORT reported)
if(NOT expected STREQUAL reported)
  message(FATAL_ERROR "refused: ${reported}\nexpected: ${expected}\n${output}")
endif()
list(LENGTH reported count)
message("the check refused the ${count} bad includes and nothing else")
