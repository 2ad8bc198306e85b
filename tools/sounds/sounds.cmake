# Build-time sound content, included by content/CMakeLists.txt once egg_content exists:
# the customers' spoken thank-yous (espeak-ng, through make_thanks.sh) and the egg-sounds
# tool that writes every clip to WAV and reports peaks, lengths and synthesis time.
# A host program, also when cross-compiling for the web.
find_program(EGG_ESPEAK_NG espeak-ng NO_CMAKE_FIND_ROOT_PATH)
if(EGG_ESPEAK_NG)
  set(egg_thanks_dir ${CMAKE_CURRENT_BINARY_DIR}/audio)
  add_custom_command(
    OUTPUT ${egg_thanks_dir}/spoken_thanks.cpp
    COMMAND bash ${PROJECT_SOURCE_DIR}/tools/sounds/make_thanks.sh ${EGG_ESPEAK_NG} ${egg_thanks_dir}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/sounds/make_thanks.sh
    COMMENT "Speaking the customers' thank-yous with espeak-ng"
    VERBATIM)
  target_sources(egg_content PRIVATE ${egg_thanks_dir}/spoken_thanks.cpp)
else()
  message(NOTICE "espeak-ng not found: the customers thank with a synthesised chime "
    "(run scripts/install-deps base for their voices)")
  target_sources(egg_content PRIVATE ${PROJECT_SOURCE_DIR}/tools/sounds/no_spoken_thanks.cpp)
endif()

if(NOT EMSCRIPTEN)
  add_executable(egg-sounds ${PROJECT_SOURCE_DIR}/tools/sounds/sound_tool.cpp)
  target_link_libraries(egg-sounds PRIVATE egg_content egg_options)
endif()
