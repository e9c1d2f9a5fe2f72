# Installing vexhold in Debian's layout for games, under any prefix:
#   games/vexhold               the command: a launcher (vexhold.sh)
#   lib/games/vexhold/vexhold   the game itself
#   share/games/vexhold         its pictures and font (bmp/) and music (xm/)
# with its man page, desktop entry, AppStream metainfo and icons. The launcher
# finds the game and its data from where it lies, so the layout must stay
# relative. The Debian package (debian/) installs through these rules.
#
# Needs the target `vexhold`, the assets the build writes under
# ${VEXHOLD_ASSET_DIR} and the icons under ${VEXHOLD_ICON_DIR}.

set(VEXHOLD_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
# Names the desktop entry and the metainfo; the icon keeps the name vexhold.
set(VEXHOLD_APP_ID io.github.vexhold.vexhold)

install(TARGETS vexhold RUNTIME DESTINATION lib/games/vexhold)
install(PROGRAMS ${VEXHOLD_PACKAGING_DIR}/vexhold.sh DESTINATION games RENAME vexhold)
# Named one by one: whatever else lies in the build folder stays out.
install(FILES
  ${VEXHOLD_ASSET_DIR}/bmp/leveltiles.bmp
  ${VEXHOLD_ASSET_DIR}/bmp/playersprite.bmp
  ${VEXHOLD_ASSET_DIR}/bmp/vignettes.bmp
  ${VEXHOLD_ASSET_DIR}/bmp/box.bmp
  ${VEXHOLD_ASSET_DIR}/bmp/font.pcx
  DESTINATION share/games/vexhold/bmp)
install(FILES
  ${VEXHOLD_ASSET_DIR}/xm/c1.xm
  ${VEXHOLD_ASSET_DIR}/xm/c2.xm
  ${VEXHOLD_ASSET_DIR}/xm/c3.xm
  ${VEXHOLD_ASSET_DIR}/xm/d.xm
  DESTINATION share/games/vexhold/xm)

install(FILES ${VEXHOLD_PACKAGING_DIR}/vexhold.6 DESTINATION share/man/man6)
install(FILES ${VEXHOLD_PACKAGING_DIR}/${VEXHOLD_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${VEXHOLD_PACKAGING_DIR}/${VEXHOLD_APP_ID}.metainfo.xml DESTINATION share/metainfo)
foreach(size IN LISTS VEXHOLD_ICON_SIZES)
  install(FILES ${VEXHOLD_ICON_DIR}/vexhold-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME vexhold.png)
endforeach()
