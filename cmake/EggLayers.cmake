# The layer guard. Each layer's headers are reached through an include root of its own,
# made in the build tree out of symbolic links that hold only that layer's folders:
#   <build>/include/platform/platform/<module>  the engine's modules (not the device backends)
#   <build>/include/backends/platform/<name>    the device backends: gl glfw openal web desktop
#   <build>/include/game/game                   src/game
#   <build>/include/content/content             content
#   <build>/include/app/app                     app
# A target sees the roots of the layers it links and no other, so an include of a layer it
# must not reach (the game a backend, the engine the game, the game or the engine content,
# content the apps) fails to compile. tests/layers/ checks the same rule, and the order of
# the game's own folders, by reading every source file.
set(EGG_LAYER_INCLUDE_DIR ${CMAKE_BINARY_DIR}/include)
set(EGG_BACKEND_FOLDERS gl glfw openal web desktop)

# A symbolic link `link` -> `target`, made again only when it points elsewhere.
function(egg_layer_link link target)
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} current)
    if(current STREQUAL target)
      return()
    endif()
    file(REMOVE ${link})  # the link only, never what it points at
  elseif(EXISTS ${link})
    message(FATAL_ERROR "${link} is in the way of the layer include roots: remove it and configure again")
  endif()
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${target} ${link} SYMBOLIC)
endfunction()

# The engine's folders, split into its modules and the device backends. A new module folder
# shows up at the next configure (CONFIGURE_DEPENDS).
file(GLOB egg_platform_entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/*)
foreach(entry IN LISTS egg_platform_entries)
  if(NOT IS_DIRECTORY ${entry})
    continue()
  endif()
  get_filename_component(module ${entry} NAME)
  if(module IN_LIST EGG_BACKEND_FOLDERS)
    egg_layer_link(${EGG_LAYER_INCLUDE_DIR}/backends/platform/${module} ${entry})
  else()
    egg_layer_link(${EGG_LAYER_INCLUDE_DIR}/platform/platform/${module} ${entry})
  endif()
endforeach()
egg_layer_link(${EGG_LAYER_INCLUDE_DIR}/game/game ${PROJECT_SOURCE_DIR}/src/game)
egg_layer_link(${EGG_LAYER_INCLUDE_DIR}/content/content ${PROJECT_SOURCE_DIR}/content)
egg_layer_link(${EGG_LAYER_INCLUDE_DIR}/app/app ${PROJECT_SOURCE_DIR}/app)

# The headers of the device backends and of the apps, for the targets of those layers (the
# layers' libraries carry their own roots).
add_library(egg_backend_headers INTERFACE)
target_include_directories(egg_backend_headers INTERFACE ${EGG_LAYER_INCLUDE_DIR}/backends)
add_library(egg_app_headers INTERFACE)
target_include_directories(egg_app_headers INTERFACE ${EGG_LAYER_INCLUDE_DIR}/app)
