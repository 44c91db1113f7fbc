# A system include root for code that may see only the C and C++ standard libraries, glm and
# nlohmann-json: the game target. Every other library under /usr/include (SDL, GL, SQLite, Bullet,
# stb, ...) is left out, so `#include <SDL2/SDL.h>` in game code fails with "No such file".
#
# GCC and Clang search /usr/include implicitly. The target gets -nostdinc, and the compiler's own
# implicit folders are given back as -isystem in their order, except that /usr/include and its
# multiarch folder are replaced by folders of links to the entries of the allowed packages. The
# allowed entries are read from the Debian package lists (dpkg-query), the one platform the build
# supports.

set(ML_ISOLATED_PACKAGES libc6-dev linux-libc-dev libglm-dev nlohmann-json3-dev)

function(ml_build_isolated_include_root out_flags)
  set(${out_flags} "" PARENT_SCOPE)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(WARNING "Header isolation of the game target needs GCC or Clang; game code can see every system header")
    return()
  endif()
  find_program(ML_DPKG_QUERY dpkg-query)
  if(NOT ML_DPKG_QUERY)
    message(WARNING "dpkg-query not found; game code can see every system header")
    return()
  endif()
  execute_process(COMMAND ${ML_DPKG_QUERY} -L ${ML_ISOLATED_PACKAGES}
    OUTPUT_VARIABLE listing RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(WARNING "dpkg-query -L ${ML_ISOLATED_PACKAGES} failed; game code can see every system header")
    return()
  endif()

  set(arch "${CMAKE_LIBRARY_ARCHITECTURE}")
  set(root "${CMAKE_BINARY_DIR}/isolated-include")
  file(REMOVE_RECURSE "${root}")
  file(MAKE_DIRECTORY "${root}/usr/include")
  if(arch)
    file(MAKE_DIRECTORY "${root}/usr/include/${arch}")
  endif()

  string(REPLACE "\n" ";" paths "${listing}")
  set(entries "")
  foreach(p IN LISTS paths)
    if(arch AND p MATCHES "^/usr/include/${arch}/([^/]+)")
      list(APPEND entries "${arch}/${CMAKE_MATCH_1}")
    elseif(p MATCHES "^/usr/include/([^/]+)" AND NOT CMAKE_MATCH_1 STREQUAL arch)
      list(APPEND entries "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES entries)
  foreach(e IN LISTS entries)
    if(EXISTS "/usr/include/${e}")
      file(CREATE_LINK "/usr/include/${e}" "${root}/usr/include/${e}" SYMBOLIC)
    endif()
  endforeach()

  set(flags -nostdinc)
  foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    if(dir STREQUAL "/usr/include" OR (arch AND dir STREQUAL "/usr/include/${arch}"))
      list(APPEND flags "SHELL:-isystem ${root}${dir}")
    elseif(dir MATCHES "^/usr/local/include")
      # Locally installed libraries are no more the game's business than packaged ones.
    else()
      list(APPEND flags "SHELL:-isystem ${dir}")
    endif()
  endforeach()
  set(${out_flags} "${flags}" PARENT_SCOPE)
endfunction()
