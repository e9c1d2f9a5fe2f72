#!/bin/bash
# No sound device: the player is told once, with the reason, and the game
# plays on silently. With a display the message is a dialog (SDL's message
# box) that the game waits on, and a stop signal still ends the game then;
# with no dialog to show, it goes to standard error.
# usage: no_sound_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
cd "${1:?usage: no_sound_test.sh BUILD_DIR}"
[ -x ./vexhold ] && [ -x ./vexhold-replay ] || fail "no ./vexhold or ./vexhold-replay in $PWD"

start_display
home=$(make_home broken)
message='Error initialising sound system'

# The message box: a top-level dialog named vexhold (the game's own window
# comes only after it).
dialog_window()
{
    local w
    for w in $(xwininfo -root -children 2>/dev/null | awk '/"vexhold"/ { print $1 }'); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG && { echo "$w"; return; }
    done
}
dialog_shown() { [ -n "$(dialog_window)" ]; }
dialog_gone() { ! dialog_shown; }

# Splash and menu come up without sound, Esc leaves with status 0.
plays_on_silently()
{
    catch_screen 60 "$1-splash" looks_like_splash
    wait_for_screen 30 "$1-menu" looks_like_menu 0
    xdotool key --delay 100 Escape
    wait_for_exit 30
    [ "$game_status" -eq 0 ] || fail "$1: status $game_status after Esc in the menu"
}

# 1. A dialog with the reason; the game waits for its OK, then plays on.
start_game "$home"
wait_until 60 dialog_shown || fail "no dialog about the sound system"
shot "$e2e_tmp/dialog.png"
[ "$(count_colour "$e2e_tmp/dialog.png" 800x600+0+0 "$background")" -eq 0 ] ||
    fail "the game drew behind the dialog"
xdotool key --window "$(dialog_window)" Return
wait_until 30 dialog_gone || fail "the dialog stayed after OK"
plays_on_silently dialog
! grep -q "$message" "$e2e_tmp/stderr" || fail "told on standard error as well as in the dialog"
pass "no sound device: told in a dialog, the game waited for OK and played on"

# 2. SIGTERM while the dialog is up: the game ends as asked, the dialog goes.
start_game "$home"
wait_until 60 dialog_shown || fail "no dialog about the sound system (second start)"
kill -TERM "$game_pid"
wait_for_exit 3
[ "$game_status" -eq 143 ] || fail "SIGTERM during the dialog: status $game_status, not 143"
wait_until 3 dialog_gone || fail "the dialog outlived the game"
pass "SIGTERM while the dialog is up: status 143, the dialog gone"

# 3. The display killed while the dialog is up: the box's child loses it
# too, and leaves the ending to the game: status 1, the one line, the
# recording with one end line, and it replays.
rec=$e2e_tmp/dialog.script
start_game "$home" -- --record "$rec"
wait_until 60 dialog_shown || fail "no dialog about the sound system (third start)"
n=${DISPLAY#:}
kill -KILL "$e2e_xvfb_pid"
wait "$e2e_xvfb_pid" 2>/dev/null || true
e2e_xvfb_pid=""
rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
wait_for_exit 30
[ "$game_status" -eq 1 ] || fail "display killed under the dialog: status $game_status: $(cat "$e2e_tmp/stderr")"
grep -v '^ALSA lib ' "$e2e_tmp/stderr" >"$e2e_tmp/said" || true
[ "$(wc -l <"$e2e_tmp/said")" -eq 1 ] && grep -q "^vexhold: lost the display :$n " "$e2e_tmp/said" ||
    fail "display killed under the dialog: not the one line: $(cat "$e2e_tmp/said")"
[ "$(grep -c '^[0-9]* end$' "$rec")" -eq 1 ] && tail -n 1 "$rec" | grep -qx '[0-9]* end' ||
    fail "display killed under the dialog: not one end line, last: $(tail -n 3 "$rec")"
./vexhold-replay "$rec" >/dev/null 2>"$e2e_tmp/replay-errors" ||
    fail "display killed under the dialog: the recording does not replay: $(cat "$e2e_tmp/replay-errors")"
pass "the display killed under the dialog: status 1, one line, one end line, the recording replays"
start_display

# 4. No dialog can be shown (SDL's off-screen video, no X display for a
# box): the message goes to standard error, once, with the reason; the
# game goes on until it is stopped.
stop_display
start_game "$home" DISPLAY= SDL_VIDEODRIVER=offscreen -- --quiet
wait_until 30 grep -q "$message" "$e2e_tmp/stderr" || fail "nothing on standard error"
sleep 1
game_running || fail "the game ended after the message: $(cat "$e2e_tmp/stderr")"
kill -TERM "$game_pid"
wait_for_exit 5
[ "$game_status" -eq 143 ] || fail "offscreen: status $game_status after SIGTERM"
[ "$(grep -c "$message" "$e2e_tmp/stderr")" -eq 1 ] || fail "told $(grep -c "$message" "$e2e_tmp/stderr") times"
grep -q "^vexhold: $message .*[a-z]" "$e2e_tmp/stderr" || fail "no reason given: $(cat "$e2e_tmp/stderr")"
pass "no dialog possible: told once on standard error with the reason"
