# The browser build: the same engine, game and app sources as the desktop, compiled to WebAssembly by
# Emscripten, with the SDL, GL, Bullet and SQLite backends over libraries built from Debian's sources
# (scripts/web.sh builds them; ML_WEB_LIBS names their folder) and the web backend (src/platform/web)
# for what only a page has: its storage, its tab lock, its visibility and its network state.
#
# Output in the build folder: game.js + game.wasm (the module), game.data (assets and fonts, preloaded
# into the module's file system), and the page itself (index.html, its script and style, the service
# worker, the manifest and the icons painted by the desktop build's --icon).

set(ML_WEB_LIBS "$ENV{ML_WEB_LIBS}" CACHE PATH "Folder of the libraries built by scripts/web.sh libs")
if(NOT EXISTS "${ML_WEB_LIBS}/lib/libSDL2.a")
  message(FATAL_ERROR "ML_WEB_LIBS (\"${ML_WEB_LIBS}\") holds no web build of the libraries: run scripts/web.sh")
endif()

# em++ searches only its own sysroot: the header-only libraries come from Debian's folders, each put on
# the include path alone (never /usr/include itself, whose C library headers are the host's).
set(ML_WEB_HEADERS "${CMAKE_BINARY_DIR}/web-headers")
file(MAKE_DIRECTORY "${ML_WEB_HEADERS}")
foreach(dir glm nlohmann)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: install libglm-dev and nlohmann-json3-dev")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${ML_WEB_HEADERS}/${dir}" SYMBOLIC)
endforeach()

set(ML_SOURCE_ASSETS "/assets")
# Exceptions are caught (bad scene data, JSON errors), as on the desktop.
set(ML_WEB_FLAGS -fexceptions)
add_compile_options(${ML_WEB_FLAGS} "SHELL:-include ${CMAKE_SOURCE_DIR}/src/platform/web/StdCompat.h")
add_link_options(${ML_WEB_FLAGS})

add_library(web_deps INTERFACE)
target_include_directories(web_deps SYSTEM INTERFACE "${ML_WEB_HEADERS}" /usr/include/stb
  "${ML_WEB_LIBS}/include" "${ML_WEB_LIBS}/include/SDL2" "${ML_WEB_LIBS}/include/bullet")
target_compile_definitions(web_deps INTERFACE GLM_ENABLE_EXPERIMENTAL=1 ML_SOURCE_ASSETS="${ML_SOURCE_ASSETS}"
  GL_GLEXT_PROTOTYPES=1 ML_WEB=1)

file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS src/engine/*.cpp src/platform/*.cpp)
# The window module is the desktop's way of loading the window backend late; the page links it in.
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/src/platform/sdl/WindowModule\\.cpp$")
add_library(engine STATIC ${ENGINE_SOURCES})
target_include_directories(engine PUBLIC src)
target_link_libraries(engine PUBLIC web_deps)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
  src/core/*.cpp src/save/*.cpp src/board/*.cpp src/combat/*.cpp src/boosts/*.cpp
  src/screens/*.cpp src/ads/*.cpp src/audio/*.cpp src/effects/*.cpp src/scene/*.cpp)
add_library(game STATIC ${GAME_SOURCES})
target_link_libraries(game PUBLIC engine)

file(GLOB_RECURSE APP_SOURCES CONFIGURE_DEPENDS src/app/*.cpp)
list(FILTER APP_SOURCES EXCLUDE REGEX "/src/app/(main|WindowLoader|WindowRun|WebMain|WebIconMain)\\.cpp$")
add_library(app OBJECT ${APP_SOURCES})
target_link_libraries(app PUBLIC game engine)

add_executable(game_page src/app/WebMain.cpp)
set_target_properties(game_page PROPERTIES OUTPUT_NAME game SUFFIX ".js")
target_compile_definitions(game_page PRIVATE ML_VERSION="${PROJECT_VERSION}")
target_link_libraries(game_page PRIVATE app game engine
  "${ML_WEB_LIBS}/lib/libSDL2_mixer.a" "${ML_WEB_LIBS}/lib/libSDL2.a"
  "${ML_WEB_LIBS}/lib/libBulletDynamics.a" "${ML_WEB_LIBS}/lib/libBulletCollision.a"
  "${ML_WEB_LIBS}/lib/libLinearMath.a" "${ML_WEB_LIBS}/lib/libsqlite3.a")
set(ML_WEB_EXPORTS _main _ml_web_back _ml_web_set_hidden _ml_web_dump _ml_web_target _ml_web_heap_bytes _ml_web_fps
  # The socket calls that the C library's network code reaches need these two of its own functions
  # kept, which this compiler's linker otherwise drops.
  _htons _ntohs)
list(JOIN ML_WEB_EXPORTS "," ML_WEB_EXPORT_LIST)
target_link_options(game_page PRIVATE
  -sUSE_SDL=0 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=0
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=1048576
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sMODULARIZE=0 -sINVOKE_RUN=1
  -sEXPORTED_FUNCTIONS=${ML_WEB_EXPORT_LIST}
  -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ccall,UTF8ToString,addRunDependency,removeRunDependency
  -lidbfs.js -lhtml5 "--js-library=${CMAKE_SOURCE_DIR}/web/library.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  # The fonts where the engine looks for them on a Debian desktop.
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
# The preloaded data and the page's library are inputs of the link that the linker does not list.
file(GLOB_RECURSE ML_WEB_ASSET_FILES CONFIGURE_DEPENDS assets/*)
set_property(TARGET game_page APPEND PROPERTY LINK_DEPENDS ${ML_WEB_ASSET_FILES} "${CMAKE_SOURCE_DIR}/web/library.js")

# The icon painter: the game's own icon code on the build machine's node, for the page's icons.
add_executable(icon_painter src/app/WebIconMain.cpp)
set_target_properties(icon_painter PROPERTIES SUFFIX ".js")
target_link_libraries(icon_painter PRIVATE game engine)
# Compiled synchronously: the asynchronous path would fetch the module by URL, which node cannot for a file.
target_link_options(icon_painter PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

# The page: its files, the icons, the service worker's list and version, the precompressed copies.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB ML_WEB_PAGE_SOURCES CONFIGURE_DEPENDS web/*)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/sw.js"
  COMMAND ${CMAKE_COMMAND} -E env "NODE_PATH=$ENV{NODE_PATH}"
    ${Python3_EXECUTABLE} "${CMAKE_SOURCE_DIR}/web/stage.py" --src "${CMAKE_SOURCE_DIR}/web"
    --out "${CMAKE_BINARY_DIR}" --painter "$<TARGET_FILE:icon_painter>"
  DEPENDS game_page icon_painter "$<TARGET_FILE:game_page>" "$<TARGET_FILE:icon_painter>" ${ML_WEB_PAGE_SOURCES}
  COMMENT "Putting the page together")
add_custom_target(page ALL DEPENDS "${CMAKE_BINARY_DIR}/sw.js")
