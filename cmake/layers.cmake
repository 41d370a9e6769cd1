# Layers that point one way: fails when a file of a layer includes a header of
# ours that lies above it or beside it.
#   cmake -DROOT=<source tree> -P cmake/layers.cmake
#
# Everything compiles with the source tree as its include root, so the
# compiler alone would accept any include; this check is what keeps the
# layers apart. It is plain CMake so that it runs wherever CMake does, with
# no symbolic links and no shell.

cmake_minimum_required(VERSION 3.20)

# What each layer's files may include of ours besides their own folder. The
# tests, the benchmarks, the fuzz targets and the program entry may include
# anything, and are not looked at.
set(allowed_base "")
set(allowed_watch base)
set(allowed_gui base)
set(allowed_ui gui watch base)
# The test kit's runner is no part of the program, and may lean on base only.
set(allowed_kit base)
set(layers base watch gui ui kit)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P layers.cmake")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

# The folder of ours that an include names, as the compiler would find it:
# beside the including file first, else below the include root. Sets
# included_layer to that folder, or to "" when the header is not ours
# (the system's, the toolchain's, a generated one).
function(qv_included_layer file include)
  get_filename_component(dir "${file}" DIRECTORY)
  if(include MATCHES "^\\.\\.?/" OR EXISTS "${dir}/${include}")
    get_filename_component(target "${dir}/${include}" ABSOLUTE)
  else()
    get_filename_component(target "${ROOT}/${include}" ABSOLUTE)
  endif()
  file(RELATIVE_PATH relative "${ROOT}" "${target}")
  set(included_layer "" PARENT_SCOPE)
  if(relative MATCHES "^\\.\\./")
    return()
  endif()
  # A folder of the tree, or a file at its top (the program entry).
  string(REGEX REPLACE "/.*" "" top "${relative}")
  if(EXISTS "${ROOT}/${top}")
    set(included_layer "${top}" PARENT_SCOPE)
  endif()
endfunction()

set(refused 0)
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE sources "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
  list(SORT sources)
  foreach(file IN LISTS sources)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" include "${line}")
      qv_included_layer("${file}" "${include}")
      if(included_layer STREQUAL "" OR included_layer STREQUAL layer)
        continue()
      endif()
      if(NOT included_layer IN_LIST allowed_${layer})
        file(RELATIVE_PATH shown "${ROOT}" "${file}")
        set(may "${allowed_${layer}}")
        if(may STREQUAL "")
          set(may "nothing of ours")
        endif()
        string(REPLACE ";" ", " may "${may}")
        message("${shown}: #include \"${include}\" reaches ${included_layer}/; ${layer}/ may include ${may}")
        math(EXPR refused "${refused} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(refused GREATER 0)
  message(FATAL_ERROR "${refused} include(s) point up or sideways")
endif()
message("every include points down")
