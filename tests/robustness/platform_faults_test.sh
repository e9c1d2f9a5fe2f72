#!/bin/bash
# The real game stopped for five seconds in the middle of a run and then
# continued: the piled-up ticks all run in the next pass (the trace jumps by
# about 300 lines at once) and the game goes on answering keys. (No display
# and no sound device are covered by tests/e2e.)
# usage: platform_faults_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")/../e2e" && pwd)
. "$here/lib.sh"
cd "${1:?usage: platform_faults_test.sh BUILD_DIR}"

start_display
home=$(make_home file)
start_game "$home"
wait_for_screen 60 splash looks_like_splash
wait_for_screen 30 menu looks_like_menu 0
xdotool key --delay 80 space
wait_until 30 trace_at_least 60 || fail "Start did not begin a run"

kill -STOP "$game_pid"
stopped=$(trace_lines)
sleep 5
kill -CONT "$game_pid"
# The first pass after the pause runs every pending tick before it draws:
# 250 lines within 3 s, where the normal pace of 60 a second needs over 4.
wait_until 3 trace_at_least $((stopped + 250)) ||
    fail "3 s after SIGCONT the trace grew by only $(( $(trace_lines) - stopped )) lines"
jump=$(( $(trace_lines) - stopped ))
pass "the trace grew by $jump lines right after SIGCONT"

# Still answering: Esc ends the run and the menu comes back, Esc leaves.
xdotool keydown Escape; sleep 0.1; xdotool keyup Escape
wait_until 20 grep -q '^quitting$' "$e2e_tmp/trace" || fail "Esc after the pause did nothing"
wait_for_screen 30 menu-again looks_like_menu 0
xdotool keydown Escape; sleep 0.1; xdotool keyup Escape
wait_for_exit 30
[ "$game_status" -eq 0 ] || fail "status $game_status after Esc in the menu"
pass "the game still answers after the pause"
