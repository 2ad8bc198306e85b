# The UI font atlas, baked at build time: tools/font_atlas is built with the host's C++
# compiler (also in the web build, where CMake's compiler is em++), run on Debian's DejaVu
# font, and its generated source (egg::kBakedFont) is compiled into the GL backend.
#   egg_add_font_atlas(<target>)   adds the generated source to <target>

set(EGG_UI_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf CACHE FILEPATH
    "TrueType font baked into the UI font atlas")
set(EGG_UI_FONT_EM_PIXELS 64 CACHE STRING "Pixels per em of the baked UI font")
set(EGG_UI_FONT_DISTANCE_RANGE 8 CACHE STRING "Atlas pixels the UI font's distance field reaches from each edge")
set(EGG_UI_FONT_GLYPHS latin1 CACHE STRING "The UI font's glyphs: latin1 (ASCII and Latin-1) or ascii (ASCII, × ÷ and a few signs)")

function(egg_add_font_atlas target)
  if(NOT EXISTS "${EGG_UI_FONT}")
    message(FATAL_ERROR "The UI font ${EGG_UI_FONT} is missing: install Debian's fonts-dejavu-core "
      "(scripts/install-deps base), or point EGG_UI_FONT at another TrueType file")
  endif()
  find_path(EGG_STB_INCLUDE_DIR stb_truetype.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH)
  if(NOT EGG_STB_INCLUDE_DIR)
    message(FATAL_ERROR "stb_truetype.h is missing (the font atlas tool needs it): install Debian's libstb-dev "
      "(scripts/install-deps base)")
  endif()
  # The host compiler, never the cross compiler: the tool runs during the build.
  find_program(EGG_HOST_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH)
  if(NOT EGG_HOST_CXX)
    message(FATAL_ERROR "No host C++ compiler (c++, g++ or clang++) to build tools/font_atlas")
  endif()

  set(source ${PROJECT_SOURCE_DIR}/tools/font_atlas/font_atlas.cpp)
  set(tool ${CMAKE_BINARY_DIR}/tools/font_atlas/font_atlas)
  set(generated ${CMAKE_BINARY_DIR}/generated/egg_font_atlas.cpp)
  add_custom_command(
    OUTPUT ${tool}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tools/font_atlas
    COMMAND ${EGG_HOST_CXX} -O2 -std=c++17 -I${EGG_STB_INCLUDE_DIR} -I${PROJECT_SOURCE_DIR}/src ${source} -o ${tool}
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/src/platform/gl/gl_font_data.h
    COMMENT "Building the font atlas tool with the host compiler"
    VERBATIM)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${tool} ${EGG_UI_FONT} ${generated} ${EGG_UI_FONT_EM_PIXELS} ${EGG_UI_FONT_DISTANCE_RANGE} ${EGG_UI_FONT_GLYPHS}
    DEPENDS ${tool} ${EGG_UI_FONT}
    COMMENT "Baking the UI font atlas from ${EGG_UI_FONT}"
    VERBATIM)
  target_sources(${target} PRIVATE ${generated})
endfunction()
