# Build-time sound content, included by content/CMakeLists.txt once egg_content exists:
# the customers' spoken thank-yous (espeak-ng, through make_thanks.sh) and the egg-sounds
# tool that writes every clip to WAV and reports peaks, lengths and synthesis time.
# A host program, also when cross-compiling for the web.
find_program(EGG_ESPEAK_NG espeak-ng NO_CMAKE_FIND_ROOT_PATH)
find_program(EGG_HOST_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH)
if(EGG_ESPEAK_NG AND EGG_HOST_CXX)
  set(egg_thanks_dir ${CMAKE_CURRENT_BINARY_DIR}/audio)
  # The packer is a host program, built with the host's compiler also for the web build.
  set(egg_pack_speech ${CMAKE_BINARY_DIR}/tools/sounds/pack_speech)
  add_custom_command(
    OUTPUT ${egg_pack_speech}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tools/sounds
    COMMAND ${EGG_HOST_CXX} -O2 -std=c++17 ${PROJECT_SOURCE_DIR}/tools/sounds/pack_speech.cpp -o ${egg_pack_speech}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/sounds/pack_speech.cpp
    COMMENT "Building the speech packer with the host compiler"
    VERBATIM)
  add_custom_command(
    OUTPUT ${egg_thanks_dir}/spoken_thanks.cpp ${egg_thanks_dir}/egg-boutique-voices.bin
    COMMAND bash ${PROJECT_SOURCE_DIR}/tools/sounds/make_thanks.sh ${EGG_ESPEAK_NG} ${egg_thanks_dir} ${egg_pack_speech}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/sounds/make_thanks.sh ${egg_pack_speech}
    COMMENT "Speaking the customers' thank-yous with espeak-ng"
    VERBATIM)
  if(EMSCRIPTEN)
    # Not in the module: the page fetches the pack after its first frame (app/web).
    target_sources(egg_content PRIVATE ${PROJECT_SOURCE_DIR}/tools/sounds/no_spoken_thanks.cpp)
    add_custom_target(egg-web-voices DEPENDS ${egg_thanks_dir}/egg-boutique-voices.bin)
    set_property(GLOBAL PROPERTY EGG_WEB_VOICES_FILE ${egg_thanks_dir}/egg-boutique-voices.bin)
  else()
    target_sources(egg_content PRIVATE ${egg_thanks_dir}/spoken_thanks.cpp)
  endif()
else()
  message(NOTICE "espeak-ng or a host C++ compiler not found: the customers thank with a synthesised chime "
    "(run scripts/install-deps base for their voices)")
  target_sources(egg_content PRIVATE ${PROJECT_SOURCE_DIR}/tools/sounds/no_spoken_thanks.cpp)
endif()

if(NOT EMSCRIPTEN)
  add_executable(egg-sounds ${PROJECT_SOURCE_DIR}/tools/sounds/sound_tool.cpp)
  target_link_libraries(egg-sounds PRIVATE egg_content egg_options)
endif()
