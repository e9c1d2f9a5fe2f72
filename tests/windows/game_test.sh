#!/bin/bash
# vexhold.exe from the zip under Wine on Xvfb, as a player starts it from
# anywhere: it finds its files beside itself, shows the menu full screen
# (on an 800x600 screen the picture is the frame itself, equal pixel for
# pixel to the native game's) with its music, plays a run, ends with Esc
# with status 0, and its recording replays natively to the trace it printed;
# in a window under a window manager, closing the window ends it with 0;
# with a file missing it says the native game's line and status.
# usage: game_test.sh NATIVE_BUILD WINDOWS_BUILD
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
native=$(cd "${1:?usage: game_test.sh NATIVE_BUILD WINDOWS_BUILD}" && pwd)
windows=$(cd "${2:?usage: game_test.sh NATIVE_BUILD WINDOWS_BUILD}" && pwd)
[ -x "$native/vexhold" ] || fail "no vexhold in $native"

# Wine's desktop (its windows' display driver) belongs to the server of
# the prefix and is set up by the first program the server runs: one the
# headless tests started without a display would leave it with none. This
# test runs alone and starts the server afresh, and ends it again before
# its display goes.
wine_server() { WINEPREFIX="$windows/wineprefix" wineserver "$@" 2>/dev/null || true; }
wine_server -k
wine_server -w
trap 'status=$?; wine_server -k; wine_server -w; (exit $status); e2e_cleanup' EXIT

(cd "$e2e_tmp" && unzip -q "$windows/vexhold-windows.zip") || fail "cannot unpack the zip"
game=$e2e_tmp/vexhold-windows
# Wine's sound goes through ALSA, into a file: SDL finds a device.
home=$(make_home file)

# start_windows_game [ARG...]: vexhold.exe started from a folder that holds
# none of its files.
start_windows_game()
{
    mkdir -p "$e2e_tmp/elsewhere"
    (cd "$e2e_tmp/elsewhere" &&
        exec env HOME="$home" "$windows/wine-run" "$game/vexhold.exe" "$@") \
        >"$e2e_tmp/trace" 2>"$e2e_tmp/stderr" </dev/null &
    game_pid=$!
    e2e_pids="$game_pid $e2e_pids"
}

start_display

# ---- the native game's menu, to compare with ---------------------------
cd "$native"
start_game "$home"
cd "$e2e_tmp"
wait_for_screen 60 native-menu looks_like_menu 0
xdotool key Escape
wait_for_exit 30

# ---- the Windows game, recorded: menu, a run, Esc ----------------------
start_windows_game --record "$e2e_tmp/windows.script"
wait_for_screen 120 menu looks_like_menu 0
differing=$(compare -metric AE "$e2e_tmp/native-menu.png" "$e2e_tmp/menu.png" null: 2>&1 || true)
[ "$differing" = 0 ] || fail "the menu differs from the native one in $differing pixels"
pass "the menu, full screen, equal to the native game's"
menu_bytes=$(sound_bytes)
wait_until 30 sh -c "[ \$(stat -c %s '$e2e_tmp/sound.raw') -gt $((menu_bytes + 200000)) ]" ||
    fail "no sound reached the device"
is_audible "$(loudest "$menu_bytes" "$(sound_bytes)")" || fail "no music in the menu"
pass "the menu's music plays"

# With no window manager nobody hands Wine's window the keyboard.
xdotool windowfocus --sync "$(xdotool search --name '^vexhold$' | head -1)"
xdotool key --delay 80 space
wait_until 30 trace_at_least 1 || fail "Space did not start a run (no trace)"
xdotool keydown Right
wait_until 30 trace_at_least 90 || fail "the run does not tick"
xdotool keyup Right
xdotool key --delay 80 Escape
wait_for_screen 30 menu-again looks_like_menu 0
xdotool key --delay 80 Down
wait_for_screen 30 menu-exit looks_like_menu 1
xdotool key --delay 80 Escape
wait_for_exit 30
[ "$game_status" -eq 0 ] || fail "Esc: status $game_status ($(head -c 300 "$e2e_tmp/stderr"))"
pass "a run, then Down moves the selection, Esc ends the game with status 0"

# The recording replays natively to the very trace the Windows game printed.
(cd "$native" && ./vexhold-replay "$e2e_tmp/windows.script" >"$e2e_tmp/replayed") ||
    fail "the native replay tool refused the Windows game's recording"
cmp "$e2e_tmp/trace" "$e2e_tmp/replayed" ||
    fail "the native replay of the recording differs from the Windows game's trace"
pass "its recording replays natively to the same $(trace_lines) trace lines"

# ---- in a window: closing it ends the game ------------------------------
start_window_manager
# (Kept nowhere: Wine's %LOCALAPPDATA% is the build's prefix, no temporary folder.)
start_windows_game --window --no-recording
wait_until 120 sh -c 'wmctrl -l | grep -q " vexhold$"' || fail "no window named vexhold"
mostly_green() { [ "$(count_colour "$1" 800x600+0+0 "$background")" -ge 100000 ]; }
wait_for_screen 60 window-menu mostly_green
wmctrl -c vexhold
wait_for_exit 30
[ "$game_status" -eq 0 ] || fail "closing the window: status $game_status"
pass "closing the window ends the game with status 0"

# ---- a missing file: the native line and status ------------------------
rm "$game/bmp/font.pcx"
start_windows_game --no-recording
wait_for_exit 120
native_status=0
(cd "$game" && HOME="$home" "$native/vexhold" --no-recording >"$e2e_tmp/native.out" 2>"$e2e_tmp/native.err") ||
    native_status=$?
[ "$game_status" -eq "$native_status" ] ||
    fail "font missing: status $game_status, natively $native_status"
cmp "$e2e_tmp/stderr" "$e2e_tmp/native.err" ||
    fail "font missing: '$(cat "$e2e_tmp/stderr")', natively '$(cat "$e2e_tmp/native.err")'"
pass "a missing file: '$(cat "$e2e_tmp/stderr")', status $game_status"
