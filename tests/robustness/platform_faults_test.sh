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

# ---- the player's pad mappings file -----------------------------------------
# ~/.config/vexhold/gamecontrollerdb.txt that is no list of pads is named
# in one line and the game starts without it, never waiting on it: a FIFO
# (opened without waiting), a sparse 1 GiB file and 2 MB of mappings
# (refused by size before a byte is read), 5000 short mappings (refused by
# their count: SDL adds each against all before it, and this many would
# hold the window back for seconds); 4096 mappings are taken, without a
# word. A SIGTERM at any moment of start-up ends the game with 143.
pads_home=$e2e_tmp/home-pads
mappings=$pads_home/.config/vexhold/gamecontrollerdb.txt
mkdir -p "${mappings%/*}"
cp "$home/.asoundrc" "$pads_home/"
# mapping_lines N FORMAT: N distinct mappings for this system
mapping_lines()
{
    awk -v n="$1" -v f="$2" 'BEGIN { for (i = 0; i < n; i++) printf f "\n", i, i * 7919, i }'
}
long_mapping='03000000%08x0000%016x,pad %d,a:b0,b:b1,x:b2,y:b3,back:b6,start:b7,leftx:a0,lefty:a1,dpleft:h0.8,dpright:h0.2,dpup:h0.1,dpdown:h0.4,platform:Linux,'
short_mapping='03000000%08x0000%016x,p%d,a:b0,platform:Linux,'
# name | how the file is made | what standard error says
pad_cases=(
    "a FIFO            | mkfifo \"\$mappings\"                                | not a regular file"
    "1 GiB, sparse     | truncate -s 1G \"\$mappings\"                         | over 1 MiB"
    "2 MB of mappings  | mapping_lines 13500 \"\$long_mapping\" >\"\$mappings\"   | over 1 MiB"
    "5000 mappings     | mapping_lines 5000 \"\$short_mapping\" >\"\$mappings\"   | over 4096 lines"
    "4096 mappings     | mapping_lines 4096 \"\$long_mapping\" >\"\$mappings\"    | "
)
for row in "${pad_cases[@]}"; do
    IFS='|' read -r name make said <<<"$row"
    name=$(sed 's/ *$//' <<<"$name") said=$(sed 's/^ *//; s/ *$//' <<<"$said")
    rm -f "$mappings"
    eval "$make"
    # The window, then SIGTERM.
    start_game "$pads_home" -- --quiet
    t0=$(now)
    wait_for_screen 60 "pads-menu" looks_like_menu 0
    shown=$(since "$t0")
    grep -v '^ALSA lib ' "$e2e_tmp/stderr" >"$e2e_tmp/said" || true
    if [ -n "$said" ]; then
        [ "$(wc -l <"$e2e_tmp/said")" -eq 1 ] && grep -q "^vexhold: $mappings: .*$said" "$e2e_tmp/said" ||
            fail "pad mappings, $name: not one line naming the file ($said): $(cat "$e2e_tmp/said")"
    else
        [ ! -s "$e2e_tmp/said" ] || fail "pad mappings, $name: said $(cat "$e2e_tmp/said")"
    fi
    kill -TERM "$game_pid"
    wait_for_exit 10
    [ "$game_status" -eq 143 ] || fail "pad mappings, $name: SIGTERM in the menu: status $game_status"
    # SIGTERM at a random moment of start-up.
    delay=$(awk -v r="$RANDOM" 'BEGIN { printf "%.2f", r % 150 / 100 }')
    start_game "$pads_home" -- --quiet
    sleep "$delay"
    kill -TERM "$game_pid"
    wait_for_exit 10
    [ "$game_status" -eq 143 ] || fail "pad mappings, $name: SIGTERM $delay s into start-up: status $game_status"
    pass "pad mappings, $name: ${said:-taken}; the menu after $shown s; SIGTERM then and $delay s into start-up: 143"
done
