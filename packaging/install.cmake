# Installing vexhold and packing it as a .deb (cpack -G DEB).
#
# The game loads bmp/ and xm/ from its current folder, so the real binary
# lives out of PATH in lib/vexhold and bin/vexhold is a launcher that enters
# share/vexhold before starting it. Needs the target `vexhold` and the asset
# folders ${VEXHOLD_ASSET_DIR}/bmp and ${VEXHOLD_ASSET_DIR}/xm.

set(VEXHOLD_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

install(TARGETS vexhold RUNTIME DESTINATION lib/vexhold)
install(PROGRAMS ${VEXHOLD_PACKAGING_DIR}/vexhold.sh DESTINATION bin RENAME vexhold)
install(DIRECTORY ${VEXHOLD_ASSET_DIR}/bmp ${VEXHOLD_ASSET_DIR}/xm DESTINATION share/vexhold)
install(FILES ${VEXHOLD_PACKAGING_DIR}/vexhold.desktop DESTINATION share/applications)
foreach(size IN LISTS VEXHOLD_ICON_SIZES)
  install(FILES ${VEXHOLD_ICON_DIR}/vexhold-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME vexhold.png)
endforeach()

set(CPACK_PACKAGE_NAME vexhold)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR quellmark)
set(CPACK_PACKAGE_CONTACT "quellmark <games@quellmark.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "short single-level platform game")
set(CPACK_PACKAGE_DESCRIPTION
    "Walk, jump and find the four items of one level of rock and spikes, with tracker music.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Named, not computed: dpkg-shlibdeps is not on every build machine. The
# Allegro package brings its ALSA module, which the music needs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "liballegro4.4, libaldmb1, libdumb1, libstdc++6, libc6")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The debug information stays in the build; the package carries the game.
set(CPACK_STRIP_FILES TRUE)
include(CPack)
