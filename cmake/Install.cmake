# The desktop release: where an uninstalled binary finds its assets, the install rules, and the .deb.
include(GNUInstallDirs)

set(HOLDOUT_VERSION 1.0.0)
set(HOLDOUT_RELEASE_DATE 2026-12-24)
set(HOLDOUT_APP_ID org.holdoutgame.Holdout)
set(HOLDOUT_HOMEPAGE "https://holdoutgame.org" CACHE STRING "The game's web address, in its software-centre entry")

# A binary started from this build tree uses the source assets it was built from.
target_compile_definitions(holdout_app PRIVATE HOLDOUT_BUILD_DIR="${CMAKE_BINARY_DIR}")

install(TARGETS holdout RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/holdout)
if(HOLDOUT_HAVE_SDL)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/cooked/ DESTINATION ${CMAKE_INSTALL_DATADIR}/holdout-cooked)
endif()

set(HOLDOUT_LINUX ${CMAKE_SOURCE_DIR}/packaging/linux)
configure_file(${HOLDOUT_LINUX}/${HOLDOUT_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/${HOLDOUT_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${HOLDOUT_LINUX}/${HOLDOUT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/${HOLDOUT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon is the window's own; the menu also gets it drawn at the usual sizes.
set(HOLDOUT_ICON_SVG ${CMAKE_SOURCE_DIR}/assets/Sprites/ui/icon.svg)
install(FILES ${HOLDOUT_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${HOLDOUT_APP_ID}.svg)
set(HOLDOUT_ICON_SIZES 48 64 128 256 512)
if(HOLDOUT_HAVE_SDL)
  add_executable(svg_to_png tools/svg_to_png.cpp)
  target_link_libraries(svg_to_png PRIVATE PkgConfig::SDL2)
  set(pngs)
  foreach(size ${HOLDOUT_ICON_SIZES})
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${HOLDOUT_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
                       COMMAND svg_to_png ${HOLDOUT_ICON_SVG} ${size} ${png}
                       DEPENDS svg_to_png ${HOLDOUT_ICON_SVG} VERBATIM)
    list(APPEND pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(holdout_icons ALL DEPENDS ${pngs})
endif()

# `make package`: a .deb whose dependencies are Debian 12's packages of what the binary loads.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME holdout)
set(CPACK_PACKAGE_VERSION ${HOLDOUT_VERSION})
set(CPACK_PACKAGE_CONTACT "Holdout contributors <holdout@holdoutgame.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "survival story in text and pictures, played by taps")
set(CPACK_PACKAGE_DESCRIPTION
    "Pick a story and a survivor, and live through a city at war one day at a time.\nThe game's texts are Chinese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${HOLDOUT_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libgcc-s1, zlib1g, libsqlite3-0, libsdl2-2.0-0, libsdl2-ttf-2.0-0, libsdl2-image-2.0-0, libsdl2-mixer-2.0-0, libvorbisfile3, fonts-noto-cjk | fonts-wqy-microhei")
include(CPack)

if(HOLDOUT_TESTS)
  find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
  find_program(APPSTREAMCLI appstreamcli)
  if(NOT DESKTOP_FILE_VALIDATE OR NOT APPSTREAMCLI)
    message(WARNING "desktop-file-validate or appstreamcli is missing: run scripts/install-deps.sh")
  endif()
  add_test(NAME Release.desktop-file COMMAND ${DESKTOP_FILE_VALIDATE} ${HOLDOUT_LINUX}/${HOLDOUT_APP_ID}.desktop)
  add_test(NAME Release.metainfo
           COMMAND ${APPSTREAMCLI} validate --no-net ${CMAKE_BINARY_DIR}/${HOLDOUT_APP_ID}.metainfo.xml)
  if(HOLDOUT_HAVE_SDL)  # both run the installed game's screenshot
    add_test(NAME Release.installed
             COMMAND sh ${CMAKE_SOURCE_DIR}/tests/release/installed.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
    add_test(NAME Release.deb COMMAND sh ${CMAKE_SOURCE_DIR}/tests/release/deb.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  endif()
endif()
