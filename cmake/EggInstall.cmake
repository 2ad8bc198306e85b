# Installing the desktop game and packaging it for Debian (make package):
#   bin/egg-boutique, share/egg-boutique/{levels.json,ads.json}, the menu entry, the icons
#   (drawn at build time from the game's own art by tools/icons), the man page.
include(GNUInstallDirs)

# The icons: egg-icons paints them; the build runs it once per configuration.
add_executable(egg-icons ${PROJECT_SOURCE_DIR}/tools/icons/make_icons.cpp)
target_link_libraries(egg-icons PRIVATE egg_content egg_options)
set(egg_icon_sizes 16 24 32 48 64 128 256 512)
set(egg_icon_dir ${CMAKE_BINARY_DIR}/icons)
set(egg_icon_files "")
foreach(size IN LISTS egg_icon_sizes)
  list(APPEND egg_icon_files ${egg_icon_dir}/egg-boutique-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${egg_icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${egg_icon_dir}
  COMMAND egg-icons ${egg_icon_dir} ${egg_icon_sizes}
  DEPENDS egg-icons
  COMMENT "Drawing the game's icons"
  VERBATIM)
add_custom_target(egg_icons ALL DEPENDS ${egg_icon_files})

set(egg_man_page ${CMAKE_BINARY_DIR}/man/egg-boutique.6)
configure_file(${PROJECT_SOURCE_DIR}/app/install/egg-boutique.6 ${egg_man_page} @ONLY)
file(READ ${egg_man_page} egg_man_text)
string(REPLACE "@DATADIR@" "${CMAKE_INSTALL_FULL_DATADIR}" egg_man_text "${egg_man_text}")
file(WRITE ${egg_man_page} "${egg_man_text}")

install(TARGETS egg-boutique RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/content/levels.json ${PROJECT_SOURCE_DIR}/content/ads.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/egg-boutique)
install(FILES ${PROJECT_SOURCE_DIR}/app/install/egg-boutique.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS egg_icon_sizes)
  install(FILES ${egg_icon_dir}/egg-boutique-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME egg-boutique.png)
endforeach()
install(FILES ${egg_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The Debian package. Its library dependencies are read off the installed binary by
# dpkg-shlibdeps (Debian's dpkg-dev), so they always match what it links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME egg-boutique)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Egg Boutique developers <dev@egg-boutique.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# GLFW opens its GL context through EGL, and Mesa draws where there is no GPU driver.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libegl1, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Decorate an egg to match a reference picture in three short steps:\n dip it into colour pots through molds, spray over a cover mold, and place a top\n decoration with a well-timed tap. Played with one finger (the mouse) in a portrait window.")
set(CPACK_STRIP_FILES ON)
include(CPack)
