#!/bin/bash
# The installed game: `cmake --install` into a temporary prefix puts exactly
# the listed files in Debian's layout for games, with a man page, desktop
# entry and metainfo that their checkers accept; the launcher, started through
# a symlink from an unrelated folder under Xvfb, runs the installed game on
# the installed data, shows the splash and the menu, and Esc leaves with
# status 0; without the data it names the missing folder.
# usage: install_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$(cd "${1:?usage: install_test.sh BUILD_DIR}" && pwd)
prefix="$e2e_tmp/prefix"
data="$prefix/share/games/vexhold"
app_id=io.github.vexhold.vexhold

cmake --install "$build" --prefix "$prefix" >"$e2e_tmp/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -5 "$e2e_tmp/install.log")"

# Exactly the listed files: nothing that merely lies in the build folder.
grep -v '^#' "$here/../package/installed_files.txt" >"$e2e_tmp/expected"
(cd "$prefix" && find . -type f -o -type l) | sed 's,^\./,,' | LC_ALL=C sort >"$e2e_tmp/found"
diff -u "$e2e_tmp/expected" "$e2e_tmp/found" >"$e2e_tmp/files.diff" ||
    fail "installed files differ from tests/package/installed_files.txt: $(cat "$e2e_tmp/files.diff")"
for f in games/vexhold lib/games/vexhold/vexhold; do
    [ -x "$prefix/$f" ] || fail "not executable: $f"
done
for f in bmp/leveltiles.bmp bmp/playersprite.bmp bmp/vignettes.bmp bmp/box.bmp bmp/font.pcx \
         xm/c1.xm xm/c2.xm xm/c3.xm xm/d.xm; do
    cmp -s "$build/$f" "$data/$f" || fail "share/games/vexhold/$f differs from the build's"
done
for size in 16 32 48 64 128 256; do
    got=$(identify -format %wx%h "$prefix/share/icons/hicolor/${size}x$size/apps/vexhold.png")
    [ "$got" = "${size}x$size" ] || fail "the ${size}x$size icon is $got"
done
pass "installed files in place"

desktop="$prefix/share/applications/$app_id.desktop"
desktop-file-validate "$desktop" >"$e2e_tmp/desktop.log" 2>&1 ||
    fail "desktop-file-validate: $(cat "$e2e_tmp/desktop.log")"
[ ! -s "$e2e_tmp/desktop.log" ] || fail "desktop-file-validate: $(cat "$e2e_tmp/desktop.log")"
for line in 'Exec=vexhold --quiet' Icon=vexhold "StartupWMClass=$app_id" Terminal=false; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
done
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
appstreamcli validate --pedantic --no-net "$metainfo" >"$e2e_tmp/metainfo.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$e2e_tmp/metainfo.log")"
grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"
man_page="$prefix/share/man/man6/vexhold.6"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_page" >"$e2e_tmp/man.txt" 2>"$e2e_tmp/man.log" ||
    fail "man cannot show vexhold.6: $(cat "$e2e_tmp/man.log")"
[ ! -s "$e2e_tmp/man.log" ] || fail "man warns about vexhold.6: $(cat "$e2e_tmp/man.log")"
# Every option the game takes is documented.
for option in --fullscreen --window --scale --display --low-power --quiet --record --play --data \
              --music-volume --speed --no-settings --pause-on-focus-loss --help --version; do
    grep -q -- "^ *$option\b" "$e2e_tmp/man.txt" || fail "the man page does not explain $option"
done
pass "desktop entry, metainfo and man page pass their checkers"

# The launcher, from a folder without bmp/ or xm/, through a symlink as a
# player's own link to it would be.
start_display
home=$(make_home file)
mkdir -p "$e2e_tmp/elsewhere"
ln -s "$prefix/games/vexhold" "$e2e_tmp/elsewhere/vexhold-link"
cd "$e2e_tmp/elsewhere"
HOME="$home" ./vexhold-link --quiet >"$e2e_tmp/trace" 2>"$e2e_tmp/stderr" </dev/null &
game_pid=$!
e2e_pids="$game_pid $e2e_pids"
catch_screen 60 splash looks_like_splash
[ "$(readlink -f "/proc/$game_pid/exe")" = "$(readlink -f "$prefix/lib/games/vexhold/vexhold")" ] ||
    fail "the launcher did not start the installed game"
command_line=$(tr '\0' ' ' <"/proc/$game_pid/cmdline")
[ "$command_line" = "$(readlink -f "$prefix")/lib/games/vexhold/vexhold --data $(readlink -f "$data") --low-power --pause-on-focus-loss --quiet " ] ||
    fail "the launcher ran: $command_line"
# The splash ends by itself: a key pressed to skip it could land on a menu
# that a slow machine already shows, and end the game there.
wait_for_screen 30 menu looks_like_menu 0
xdotool key --delay 100 Escape
wait_for_exit 30
[ "$game_status" -eq 0 ] || fail "status $game_status after Esc in the menu"
pass "the launcher runs the installed game on the installed data from any folder"

# A launcher whose data is gone says so in one line instead of a loader error.
mv "$data" "$data.away"
status=0
"$prefix/games/vexhold" >/dev/null 2>"$e2e_tmp/missing" || status=$?
mv "$data.away" "$data"
[ "$status" -eq 1 ] && [ "$(wc -l <"$e2e_tmp/missing")" -eq 1 ] &&
    grep -qF "($data)" "$e2e_tmp/missing" ||
    fail "missing data: status $status, $(cat "$e2e_tmp/missing")"
pass "the launcher names the missing data folder"
