#!/bin/bash
# The real game stopped for five seconds in the middle of a run and then
# continued: the piled-up ticks all run in the next pass (its recording
# tells a pass of about 300 updates) and the game goes on answering keys. (No display
# and no sound device are covered by tests/e2e.)
# usage: platform_faults_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")/../e2e" && pwd)
. "$here/lib.sh"
cd "${1:?usage: platform_faults_test.sh BUILD_DIR}"

start_display
home=$(make_home file)
rec=$e2e_tmp/session.script
start_game "$home" -- --record "$rec"
# The splash lasts 2 s, less than a screenshot can take on a loaded machine:
# the game is held while it is judged.
catch_screen 60 splash looks_like_splash
wait_for_screen 30 menu looks_like_menu 0
xdotool key --delay 80 space
wait_until 30 trace_at_least 60 || fail "Start did not begin a run"

kill -STOP "$game_pid"
stopped=$(trace_lines)
sleep 5
kill -CONT "$game_pid"
# The first pass after the pause runs every pending tick before it draws:
# the recording tells that pass's size, however slowly the machine runs it.
largest_pass() { awk '$2 == "ticks" && $3 > max { max = $3 } END { print max + 0 }' "$rec"; }
long_pass_recorded() { [ "$(largest_pass)" -ge 250 ]; }
wait_until 60 long_pass_recorded ||
    fail "no pass of 250 updates or more after SIGCONT (largest: $(largest_pass))"
wait_until 30 trace_at_least $((stopped + 250)) ||
    fail "the trace grew by only $(( $(trace_lines) - stopped )) lines after SIGCONT"
pass "one pass ran $(largest_pass) updates after SIGCONT"

# Still answering: Esc ends the run and the menu comes back, Esc leaves.
xdotool keydown Escape; sleep 0.1; xdotool keyup Escape
wait_until 20 grep -q '^quitting$' "$e2e_tmp/trace" || fail "Esc after the pause did nothing"
wait_for_screen 30 menu-again looks_like_menu 0
xdotool keydown Escape; sleep 0.1; xdotool keyup Escape
wait_for_exit 30
[ "$game_status" -eq 0 ] || fail "status $game_status after Esc in the menu"
pass "the game still answers after the pause"
