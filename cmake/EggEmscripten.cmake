# Settings every Emscripten build of ours needs, whoever starts it (make, a preset, emcmake).
# Debian's Emscripten 3.1.6 has three quirks handled here: its JavaScript optimiser needs
# NODE_PATH, its prebuilt library cache is read-only, and Node 20 runs its output only
# without the experimental fetch.
include_guard(GLOBAL)

find_program(EGG_NODE_EXECUTABLE NAMES node nodejs REQUIRED
  DOC "Node.js, which runs the web build's tests")
# Node 20's fetch would load the .wasm as a URL and fail; without it the loader reads the file.
set(EGG_WEB_TEST_RUNNER ${EGG_NODE_EXECUTABLE} --no-experimental-fetch)

# --- The system library cache -------------------------------------------------------------
# Debian ships every common library variant prebuilt in a frozen, root-owned cache. emcc
# reads it as any user, but must not write there. We point emcc at a cache of our own in the
# build folder: a tree of links to Debian's files, so nothing is rebuilt, where emcc may add
# a variant it lacks. Removing the build folder removes it.
set(EGG_EM_CACHE "${CMAKE_BINARY_DIR}/emscripten-cache" CACHE PATH
  "Writable Emscripten system library cache used by this build")

set(_egg_em_root "${EMSCRIPTEN_ROOT_PATH}")
if(NOT _egg_em_root)
  set(_egg_em_root /usr/share/emscripten)
endif()
set(_egg_em_version "unknown")
if(EXISTS "${_egg_em_root}/emscripten-version.txt")
  file(READ "${_egg_em_root}/emscripten-version.txt" _egg_em_version)
  string(STRIP "${_egg_em_version}" _egg_em_version)
endif()
set(_egg_em_prebuilt "${_egg_em_root}/cache")
set(_egg_em_stamp "${EGG_EM_CACHE}/egg-cache-source.txt")
set(_egg_em_source "${_egg_em_version} ${_egg_em_prebuilt}")

set(_egg_em_current "")
if(EXISTS "${_egg_em_stamp}")
  file(READ "${_egg_em_stamp}" _egg_em_current)
endif()
if(NOT _egg_em_current STREQUAL _egg_em_source)
  # A cache seeded from another Emscripten would make emcc wipe and rebuild it all: start over.
  file(REMOVE_RECURSE "${EGG_EM_CACHE}")
  file(MAKE_DIRECTORY "${EGG_EM_CACHE}")
  if(EXISTS "${_egg_em_prebuilt}/sysroot_install.stamp")
    execute_process(COMMAND cp -rs "${_egg_em_prebuilt}/." "${EGG_EM_CACHE}"
      RESULT_VARIABLE _egg_em_result ERROR_VARIABLE _egg_em_error)
    if(NOT _egg_em_result EQUAL 0)
      message(FATAL_ERROR "Could not link Emscripten's prebuilt cache ${_egg_em_prebuilt} "
        "into ${EGG_EM_CACHE}: ${_egg_em_error}")
    endif()
    # The lock must be a file of our own: emcc opens it for writing.
    file(REMOVE "${EGG_EM_CACHE}/cache.lock")
    file(TOUCH "${EGG_EM_CACHE}/cache.lock")
  else()
    message(NOTICE "Emscripten has no prebuilt cache at ${_egg_em_prebuilt}: the first "
      "build compiles its system libraries into ${EGG_EM_CACHE} (several minutes).")
  endif()
  file(WRITE "${_egg_em_stamp}" "${_egg_em_source}")
endif()

# --- The environment of every compile and link ---------------------------------------------
set(_egg_node_path /usr/share/nodejs)
if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
  set(_egg_node_path "$ENV{NODE_PATH}")
  if(NOT ":$ENV{NODE_PATH}:" MATCHES ":/usr/share/nodejs:")
    string(PREPEND _egg_node_path "/usr/share/nodejs:")
  endif()
endif()
# An empty EM_FROZEN_CACHE reads as false (the string "0" would read as true).
set(_egg_em_env ${CMAKE_COMMAND} -E env
  "NODE_PATH=${_egg_node_path}" "EM_CACHE=${EGG_EM_CACHE}" "EM_FROZEN_CACHE=")
foreach(_egg_lang C CXX)
  set(CMAKE_${_egg_lang}_COMPILER_LAUNCHER ${_egg_em_env})
  set(CMAKE_${_egg_lang}_LINKER_LAUNCHER ${_egg_em_env})
endforeach()

# --- Language features -------------------------------------------------------------------
# No C++ code of the game catches (a throw is a bug, on the desktop too, where it terminates):
# without -fexceptions every call that might throw is not wrapped in a JavaScript try, which
# makes the module a good deal smaller and its calls cheaper. On only to try code that catches.
option(EGG_WEB_CATCH_EXCEPTIONS "Let the web build catch C++ exceptions" OFF)
if(EGG_WEB_CATCH_EXCEPTIONS)
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
endif()

# --- Size ----------------------------------------------------------------------------------
# A phone downloads the module: the release build is optimised for size (-Os: -Oz saves a
# little more but inlines less in the frame's hot paths), with link-time optimisation across
# the game and the system libraries, and binaryen's wasm-opt run by emcc on the linked module.
# docs/PERFORMANCE.md has what each step saves.
set(EGG_WEB_OPT_LEVEL "-Os" CACHE STRING "Optimisation level of the web release build (-O2, -O3, -Os, -Oz)")
option(EGG_WEB_LTO "Link-time optimisation for the web build" ON)
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(CMAKE_C_FLAGS_RELEASE "${EGG_WEB_OPT_LEVEL} -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELEASE "${EGG_WEB_OPT_LEVEL} -DNDEBUG")
  add_link_options(${EGG_WEB_OPT_LEVEL})
  if(EGG_WEB_LTO)
    add_compile_options(-flto)
    add_link_options(-flto)
  endif()
endif()

# Sequences resume one another by plain calls, not by symmetric transfer, so the build needs
# no WebAssembly tail calls (which older phone browsers lack). Turn this on only to try them.
option(EGG_WEB_TAIL_CALLS "Build with WebAssembly tail calls (-mtail-call)" OFF)
if(EGG_WEB_TAIL_CALLS)
  add_compile_options(-mtail-call)
  add_link_options(-mtail-call)
endif()
