# The Windows build's libraries: Allegro 4.4, DUMB, zlib and SDL2 built statically
# with mingw-w64 by scripts/windows.sh into VEXHOLD_WINDOWS_PREFIX
# (build-windows/deps/prefix), under the same target names the desktop
# build takes from pkg-config.
set(VEXHOLD_WINDOWS_PREFIX "" CACHE PATH
  "Allegro, DUMB, zlib and SDL2 built for Windows (scripts/windows.sh)")
foreach(library liballeg.a libdumb.a libaldmb.a libz.a libSDL2.a)
  if(NOT EXISTS "${VEXHOLD_WINDOWS_PREFIX}/lib/${library}")
    message(FATAL_ERROR "VEXHOLD_WINDOWS_PREFIX has no ${library}: build the Windows version "
      "with sh scripts/windows.sh")
  endif()
endforeach()

add_library(allegro4 INTERFACE)
target_include_directories(allegro4 SYSTEM INTERFACE ${VEXHOLD_WINDOWS_PREFIX}/include)
# A static library's declarations, not a DLL's imports.
target_compile_definitions(allegro4 INTERFACE ALLEGRO_STATICLINK)
# What its Windows drivers call, linked though they never start.
target_link_libraries(allegro4 INTERFACE ${VEXHOLD_WINDOWS_PREFIX}/lib/liballeg.a
  kernel32 user32 gdi32 comdlg32 ole32 dinput ddraw dxguid winmm dsound)
add_library(dumb4 INTERFACE)
target_link_libraries(dumb4 INTERFACE ${VEXHOLD_WINDOWS_PREFIX}/lib/libaldmb.a
  ${VEXHOLD_WINDOWS_PREFIX}/lib/libdumb.a allegro4)
# For the icon tool.
add_library(ZLIB::ZLIB STATIC IMPORTED)
set_target_properties(ZLIB::ZLIB PROPERTIES
  IMPORTED_LOCATION ${VEXHOLD_WINDOWS_PREFIX}/lib/libz.a
  INTERFACE_INCLUDE_DIRECTORIES ${VEXHOLD_WINDOWS_PREFIX}/include)
# SDL2 for the game, static, with what its Windows drivers call.
add_library(sdl2_windows INTERFACE)
target_include_directories(sdl2_windows SYSTEM INTERFACE ${VEXHOLD_WINDOWS_PREFIX}/include/SDL2)
target_link_libraries(sdl2_windows INTERFACE ${VEXHOLD_WINDOWS_PREFIX}/lib/libSDL2.a
  setupapi imm32 version winmm ole32 oleaut32 shell32 advapi32 user32 gdi32 uuid)
