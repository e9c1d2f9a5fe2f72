#!/bin/bash
# No sound device: the player is told once, and the game plays on silently.
# Allegro tells through an xmessage dialog when that program is installed
# (the game waits for its OK), else on standard output; both are tried.
# usage: no_sound_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
cd "${1:?usage: no_sound_test.sh BUILD_DIR}"
[ -x ./vexhold ] || fail "no ./vexhold in $PWD"

start_display
home=$(make_home broken)
message='Error initialising sound system'
empty_path="$e2e_tmp/empty-path"
mkdir -p "$empty_path"

dialog_window() { xdotool search --class Xmessage 2>/dev/null | head -n 1; }
dialog_shown() { [ -n "$(dialog_window)" ]; }

# Splash and menu come up without sound, Esc leaves with status 0.
plays_on_silently()
{
    catch_screen 60 "$1-splash" looks_like_splash
    wait_for_screen 30 "$1-menu" looks_like_menu 0
    xdotool key --delay 100 Escape
    wait_for_exit 30
    [ "$game_status" -eq 0 ] || fail "$1: status $game_status after Esc in the menu"
}

# 1. No xmessage on PATH: the message goes to standard output, once. Into a
# file it is only flushed at exit, so it is read after Esc.
start_game "$home" PATH="$empty_path"
plays_on_silently printed
count=$(cat "$e2e_tmp/trace" "$e2e_tmp/stderr" | grep -c "$message" || true)
[ "$count" -eq 1 ] || fail "'$message' printed $count times"
pass "no sound device, no xmessage: told once on stdout, game plays on"

# 2. With xmessage, as on a desktop: a dialog, and the game waits for its OK.
# xmessage comes with x11-utils, which the tests install; without it the
# dialog case cannot happen, and ctest reports the test as skipped (77).
if ! command -v xmessage >/dev/null; then
    echo "skip: xmessage is not installed, the dialog case cannot happen here"
    exit 77
fi
start_game "$home"
wait_until 60 dialog_shown || fail "no dialog about the sound system"
shot "$e2e_tmp/dialog.png"
# The dialog sits in the middle of a still black screen: the game waits.
[ "$(pixel "$e2e_tmp/dialog.png" 5 5)" = "$black" ] || fail "the game went on behind the dialog"
[ "$(count_colour "$e2e_tmp/dialog.png" 800x600+0+0 "$background")" -eq 0 ] ||
    fail "the game drew behind the dialog"
eval "$(xdotool getwindowgeometry --shell "$(dialog_window)")"
# OK is the dialog's only button, at its bottom left.
xdotool mousemove $((X + 16)) $((Y + HEIGHT - 15)) click 1
wait_until 30 sh -c '! xdotool search --class Xmessage >/dev/null 2>&1' || fail "the dialog stayed"
plays_on_silently dialog
pass "no sound device, with xmessage: told in a dialog, game plays on after OK"
