#!/bin/bash
# The installed game: `cmake --install` into a temporary prefix, the launcher
# started from an unrelated folder under Xvfb shows the splash and the menu,
# Esc leaves with status 0; then the .deb that CPack makes holds the same files.
# usage: install_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$(cd "${1:?usage: install_test.sh BUILD_DIR}" && pwd)
prefix="$e2e_tmp/prefix"

cmake --install "$build" --prefix "$prefix" >"$e2e_tmp/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -5 "$e2e_tmp/install.log")"

# What is installed, and with which rights.
installed="bin/vexhold lib/vexhold/vexhold share/vexhold/bmp/leveltiles.bmp
    share/vexhold/bmp/font.pcx share/vexhold/xm/c1.xm share/vexhold/xm/d.xm
    share/applications/vexhold.desktop share/icons/hicolor/48x48/apps/vexhold.png"
for f in $installed; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
for f in bin/vexhold lib/vexhold/vexhold; do
    [ -x "$prefix/$f" ] || fail "not executable: $f"
done
for dir in bmp xm; do
    diff -r "$build/$dir" "$prefix/share/vexhold/$dir" >/dev/null ||
        fail "share/vexhold/$dir differs from the build's $dir"
done
[ "$(identify -format %wx%h "$prefix/share/icons/hicolor/48x48/apps/vexhold.png")" = 48x48 ] ||
    fail "the icon is not 48x48"
desktop="$prefix/share/applications/vexhold.desktop"
for line in '[Desktop Entry]' Type=Application Exec=vexhold Icon=vexhold Terminal=false; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
done
pass "installed files in place"

# The launcher, from a folder without bmp/ or xm/, through a symlink as a
# packager's /usr/games link would be.
start_display
home=$(make_home file)
mkdir -p "$e2e_tmp/elsewhere"
ln -s "$prefix/bin/vexhold" "$e2e_tmp/elsewhere/vexhold-link"
cd "$e2e_tmp/elsewhere"
HOME="$home" ./vexhold-link >"$e2e_tmp/trace" 2>"$e2e_tmp/stderr" </dev/null &
game_pid=$!
e2e_pids="$game_pid $e2e_pids"
wait_for_screen 60 splash looks_like_splash
[ "$(readlink -f "/proc/$game_pid/exe")" = "$(readlink -f "$prefix/lib/vexhold/vexhold")" ] ||
    fail "the launcher did not start the installed game"
[ "$(readlink -f "/proc/$game_pid/cwd")" = "$(readlink -f "$prefix/share/vexhold")" ] ||
    fail "the game does not run in share/vexhold"
xdotool key --delay 100 Escape          # any key ends the splash
wait_for_screen 30 menu looks_like_menu 0
xdotool key --delay 100 Escape
wait_for_exit 30
[ "$game_status" -eq 0 ] || fail "status $game_status after Esc in the menu"
pass "the launcher runs the installed game from any folder"

# A launcher whose assets are gone says so instead of a loader error.
mv "$prefix/share/vexhold" "$prefix/share/vexhold.away"
status=0
"$prefix/bin/vexhold" >/dev/null 2>"$e2e_tmp/missing" || status=$?
mv "$prefix/share/vexhold.away" "$prefix/share/vexhold"
[ "$status" -eq 1 ] && grep -q 'share/vexhold' "$e2e_tmp/missing" ||
    fail "missing assets: status $status, $(cat "$e2e_tmp/missing")"
pass "the launcher names missing assets"

# The .deb, made in a folder of its own so the build folder stays clean.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$e2e_tmp/deb" >"$e2e_tmp/cpack.log" 2>&1 ||
    fail "cpack -G DEB failed: $(tail -5 "$e2e_tmp/cpack.log")"
deb=$(ls "$e2e_tmp"/deb/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"
dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's,^\./,,' >"$e2e_tmp/deb-files"
for f in $installed; do
    grep -qx "usr/$f" "$e2e_tmp/deb-files" || fail "the .deb lacks /usr/$f"
done
dpkg-deb -c "$deb" | grep ' \./usr/lib/vexhold/vexhold$' | grep -q '^-rwx' ||
    fail "the game in the .deb is not executable"
[ "$(dpkg-deb -f "$deb" Package)" = vexhold ] || fail "the .deb is not named vexhold"
for dep in liballegro4.4 libaldmb1 libdumb1; do
    dpkg-deb -f "$deb" Depends | grep -qw "$dep" || fail "the .deb does not depend on $dep"
done
pass "$(basename "$deb") holds the game, its assets, launcher, desktop entry and icon"
