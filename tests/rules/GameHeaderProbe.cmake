# Compiles probe files with the exact command line of a game source (from compile_commands.json):
# each backend header must fail to be found, and a file of the headers game code may use must
# compile, so that a failure means the header is hidden, not that the command is broken.
#   cmake -DCOMPILE_DB=<build>/compile_commands.json -DWORK_DIR=<dir> -P GameHeaderProbe.cmake

set(FORBIDDEN
  "SDL2/SDL.h" "SDL.h" "SDL2/SDL_mixer.h" "GL/gl.h" "GL/glext.h" "GLES3/gl3.h"
  "sqlite3.h" "btBulletDynamicsCommon.h" "bullet/btBulletDynamicsCommon.h" "stb/stb_image.h")
set(ALLOWED_SOURCE [=[
#include <cmath>
#include <cstdio>
#include <thread>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/savestore.h"
int main() { return 0; }
]=])

if(NOT EXISTS "${COMPILE_DB}")
  message(FATAL_ERROR "${COMPILE_DB}: missing (the build exports compile commands)")
endif()
file(READ "${COMPILE_DB}" db)
string(JSON count LENGTH "${db}")
set(command "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON cmd GET "${db}" ${i} command)
  if(cmd MATCHES "CMakeFiles/game\\.dir/")
    set(command "${cmd}")
    string(JSON directory GET "${db}" ${i} directory)
    break()
  endif()
endforeach()
if(command STREQUAL "")
  message(FATAL_ERROR "${COMPILE_DB}: no compile command of the game target")
endif()

separate_arguments(args UNIX_COMMAND "${command}")
set(flags "")
set(skip FALSE)
foreach(a IN LISTS args)
  if(skip)
    set(skip FALSE)
  elseif(a STREQUAL "-o" OR a STREQUAL "-c" OR a STREQUAL "-MF" OR a STREQUAL "-MT" OR a STREQUAL "-MQ")
    set(skip TRUE)
  elseif(NOT a MATCHES "^-M[DM]?$")
    list(APPEND flags "${a}")
  endif()
endforeach()

file(MAKE_DIRECTORY "${WORK_DIR}")
set(failures "")

file(WRITE "${WORK_DIR}/allowed.cpp" "${ALLOWED_SOURCE}")
execute_process(COMMAND ${flags} -fsyntax-only "${WORK_DIR}/allowed.cpp"
  WORKING_DIRECTORY "${directory}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  string(APPEND failures "the headers game code may use do not compile with the game's flags:\n${err}\n")
endif()

foreach(header IN LISTS FORBIDDEN)
  string(MAKE_C_IDENTIFIER "${header}" stem)
  set(probe "${WORK_DIR}/probe_${stem}.cpp")
  file(WRITE "${probe}" "#include <${header}>\nint main() { return 0; }\n")
  execute_process(COMMAND ${flags} -fsyntax-only "${probe}"
    WORKING_DIRECTORY "${directory}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0)
    string(APPEND failures "<${header}> compiles with the game's flags\n")
  elseif(NOT err MATCHES "No such file or directory|file not found")  # GCC's words, then Clang's
    string(APPEND failures "<${header}> fails for another reason than being hidden:\n${err}\n")
  else()
    message(STATUS "hidden from game code: <${header}>")
  endif()
endforeach()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
