# The warning set of every build (native, i686 and x86_64 alike), with no
# warning let pass. Included by the project and by the build-rule test in
# tests/build_rules, so both hold code to the same rules.
option(QV_WERROR "Treat warnings as errors" ON)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # -Wcast-function-type (in -Wextra, named for its weight here) rejects a
  # cast between function pointers of other parameters or results.
  add_compile_options(-Wall -Wextra -Wcast-function-type)
  if(QV_WERROR)
    add_compile_options(-Werror)
  endif()
endif()

# On 32-bit Windows a callback of the wrong calling convention corrupts the
# stack when the system calls it. Passed without a cast, GCC rejects it, but
# GCC's cast warning ignores calling conventions, so a cast would hide it.
# clang's does not: every source is parsed by clang for that one error
# before GCC compiles it.
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  find_program(QV_CLANGXX NAMES clang++ clang++-14)
  if(QV_CLANGXX)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
                    OUTPUT_VARIABLE qv_target OUTPUT_STRIP_TRAILING_WHITESPACE)
    # clang parses with GCC's own C++ library headers, the ones the build uses.
    set(qv_check ${QV_CLANGXX} --target=${qv_target} -nostdinc++)
    foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
      if(dir MATCHES "/c\\+\\+")
        list(APPEND qv_check -isystem ${dir})
      endif()
    endforeach()
    set(CMAKE_CXX_COMPILER_LAUNCHER
        bash ${CMAKE_CURRENT_LIST_DIR}/callconv-check.sh ${qv_check} --)
  else()
    message(WARNING "clang++ not found: casts of callbacks to another calling "
                    "convention are not checked")
  endif()
endif()
