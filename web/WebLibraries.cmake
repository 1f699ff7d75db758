# The libraries of the browser build: SDL2 and SDL2_image as scripts/build-web-sdl built them for
# the web (KOVRAT_WEB_SDL names its folder), and RapidJSON's headers from the system, which are
# plain C++ and the same for every target.
set(KOVRAT_WEB_SDL "" CACHE PATH "SDL2 and SDL2_image built for the web (scripts/build-web-sdl)")
if(NOT KOVRAT_WEB_SDL OR NOT EXISTS "${KOVRAT_WEB_SDL}/lib/cmake/SDL2/SDL2Config.cmake")
  message(FATAL_ERROR "KOVRAT_WEB_SDL must name the folder scripts/build-web-sdl printed "
                      "(make web does this)")
endif()
# Named outright: emscripten's own folders hold a config of its SDL port, which downloads.
set(SDL2_DIR "${KOVRAT_WEB_SDL}/lib/cmake/SDL2")
find_package(SDL2 REQUIRED CONFIG NO_CMAKE_FIND_ROOT_PATH)
# SDL2_image's own config asks for libpng and libjpeg even when it was built with its own
# decoders, as here; the library is taken as it is.
add_library(kovrat_web_sdl2_image STATIC IMPORTED)
set_target_properties(kovrat_web_sdl2_image PROPERTIES
  IMPORTED_LOCATION "${KOVRAT_WEB_SDL}/lib/libSDL2_image.a"
  INTERFACE_INCLUDE_DIRECTORIES "${KOVRAT_WEB_SDL}/include/SDL2"
  INTERFACE_LINK_LIBRARIES SDL2::SDL2-static)
set(KOVRAT_SDL_LIBRARIES SDL2::SDL2-static kovrat_web_sdl2_image)

# Only RapidJSON's own folder: the rest of /usr/include is the host's C library.
find_path(KOVRAT_SYSTEM_RAPIDJSON rapidjson/document.h PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(RAPIDJSON_HEADER_DIR "${CMAKE_BINARY_DIR}/rapidjson-include")
file(MAKE_DIRECTORY "${RAPIDJSON_HEADER_DIR}")
file(CREATE_LINK "${KOVRAT_SYSTEM_RAPIDJSON}/rapidjson" "${RAPIDJSON_HEADER_DIR}/rapidjson"
     SYMBOLIC)

# The code catches exceptions in a few places (the standard library's own, such as an entropy
# source that is missing); without this flag a throw in the browser aborts the game.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
