#!/bin/bash
# A session played with real key events under Xvfb and recorded (--record):
# splash -> menu -> a run that walks and jumps, with a stalled frame (the
# game stopped for 0.3 s, so one pass runs many updates) -> Esc -> a second
# run -> Esc -> Exit. vexhold-replay and the real game (--play) must print
# the very same trace, and tell the same scenes and music changes. Then: a
# real Esc ends a playback, even while it waits for a long recorded pass; a
# recording cut short by a kill still replays what was played.
# usage: record_play_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
cd "${1:?usage: record_play_test.sh BUILD_DIR}"
[ -x ./vexhold ] && [ -x ./vexhold-replay ] || fail "no ./vexhold or ./vexhold-replay in $PWD"

start_display
home=$(make_home file)
rec=$e2e_tmp/session.script

# start_vexhold ARGS...: the game with ARGS; trace in $e2e_tmp/trace.
start_vexhold()
{
    env HOME="$home" ./vexhold "$@" >"$e2e_tmp/trace" 2>"$e2e_tmp/stderr" </dev/null &
    game_pid=$!
    e2e_pids="$game_pid $e2e_pids"
}

# A run: walk right for a while, then a jump on the spot, then Esc.
walk_jump_leave()
{
    local base
    base=$(trace_lines)
    xdotool keydown Right
    wait_until 20 trace_at_least $((base + 60)) || fail "the run does not tick"
    if [ "${1:-}" = stall ]; then
        kill -STOP "$game_pid"
        sleep 0.3
        kill -CONT "$game_pid"
    fi
    wait_until 20 trace_at_least $((base + 100)) || fail "the run stopped ticking"
    xdotool keyup Right
    xdotool keydown space
    wait_until 20 trace_at_least $((base + 140)) || fail "the run stopped mid-jump"
    xdotool keyup space
    xdotool key --delay 80 Escape
    wait_for_screen 30 "menu-$2" looks_like_menu 0
}

# ---- the recorded session -----------------------------------------------
start_vexhold --record "$rec"
catch_screen 60 splash looks_like_splash
wait_for_screen 30 menu looks_like_menu 0
xdotool key --delay 80 space
wait_until 30 trace_at_least 1 || fail "Start did not begin a run"
walk_jump_leave stall 1
xdotool key --delay 80 space
wait_until 30 trace_at_least $(($(trace_lines) + 1)) || fail "the second run did not start"
walk_jump_leave no-stall 2
xdotool key --delay 80 Down
wait_for_screen 15 menu-exit looks_like_menu 1
xdotool key --delay 80 space
wait_for_exit 30
[ "$game_status" -eq 0 ] || fail "the recorded session ended with status $game_status"
cp "$e2e_tmp/trace" "$e2e_tmp/live.trace"
[ "$(grep -c '^# [0-9]* scene play$' "$rec")" -eq 2 ] || fail "the recording does not tell two runs"
biggest=$(awk '$2 == "ticks" && $3 > max { max = $3 } END { print max + 0 }' "$rec")
[ "$biggest" -ge 5 ] || fail "no pass of several updates recorded (largest: $biggest)"
tail -n 1 "$rec" | grep -qx '[0-9]* end' || fail "the recording has no end line"
pass "session recorded: $(wc -l <"$e2e_tmp/live.trace") trace lines, a pass of $biggest updates"

# What the recording tells the game did, as the replay's log says it.
grep '^# [0-9]' "$rec" | sed 's/^# //' >"$e2e_tmp/recorded.events"

# ---- vexhold-replay -------------------------------------------------------
./vexhold-replay "$rec" --log "$e2e_tmp/replay.log" >"$e2e_tmp/replay.trace" ||
    fail "vexhold-replay failed on the recording"
cmp "$e2e_tmp/live.trace" "$e2e_tmp/replay.trace" || fail "vexhold-replay printed another trace"
grep -E '^[0-9]+ (scene|music) ' "$e2e_tmp/replay.log" >"$e2e_tmp/replay.events"
diff -u "$e2e_tmp/recorded.events" "$e2e_tmp/replay.events" ||
    fail "vexhold-replay shows other scenes or music"
pass "vexhold-replay: the same trace, scenes and music"

# ---- --play, recorded again ----------------------------------------------
start_vexhold --play "$rec" --record "$e2e_tmp/again.script"
t0=$(now)
wait_for_exit 120
[ "$game_status" -eq 0 ] || fail "--play ended with status $game_status"
took=$(since "$t0")
cmp "$e2e_tmp/live.trace" "$e2e_tmp/trace" || fail "--play printed another trace"
# The input it ran, its pass sizes and its scenes and music: all as recorded.
diff -u "$rec" "$e2e_tmp/again.script" || fail "--play ran other input than recorded"
# At real speed: the last update comes no sooner than its tick.
updates=$(tail -n 1 "$rec" | cut -d' ' -f1)
awk -v t="$took" -v n="$updates" 'BEGIN { exit !(t >= n / 60 - 0.5) }' ||
    fail "--play ran $updates updates in $took s, faster than 60 a second"
pass "--play: the same trace and the same input, $updates updates in $took s"

# ---- the same input with --low-power: the same updates, the same trace ---
start_vexhold --play "$rec" --low-power
wait_for_exit 120
[ "$game_status" -eq 0 ] || fail "--play --low-power ended with status $game_status"
cmp "$e2e_tmp/live.trace" "$e2e_tmp/trace" || fail "--low-power printed another trace"
pass "--play --low-power: the same trace"

# ---- a real Esc ends a playback ----------------------------------------
start_vexhold --play "$rec"
wait_until 60 trace_at_least 30 || fail "--play never reached the run"
xdotool key --delay 80 Escape
wait_for_exit 15
[ "$game_status" -eq 0 ] || fail "Esc during --play: status $game_status"
shown=$(wc -l <"$e2e_tmp/trace")
[ "$shown" -lt "$(wc -l <"$e2e_tmp/live.trace")" ] || fail "Esc did not cut the playback short"
head -n "$shown" "$e2e_tmp/live.trace" | cmp - "$e2e_tmp/trace" || fail "the cut playback differs"
pass "Esc ended the playback after $shown trace lines, status 0"

# ---- ... even while it waits for a long pass ------------------------------
# The first pass of this recording is a minute of updates: --play waits for
# those ticks, running no update that could read the keys. (A close request
# ends it through the stop request the scene loop checks, as it always did.)
printf '0 ticks 3600\n0 -\n3600 end\n' >"$e2e_tmp/long-pass.script"
start_vexhold --play "$e2e_tmp/long-pass.script" --window
wait_until 30 sh -c "[ -n \"\$(xdotool search --classname '^io\.github\.vexhold\.vexhold\$')\" ]" ||
    fail "no window for the long pass"
sleep 1
asked=$(now)
xdotool key --delay 80 Escape
wait_for_exit 10
[ "$game_status" -eq 0 ] || fail "Esc while --play waits: status $game_status"
[ ! -s "$e2e_tmp/trace" ] || fail "Esc while --play waits: updates ran"
pass "Esc ended --play $(since "$asked") s later, while it waited for a pass of 3600"

# ---- a recording cut short by a kill -------------------------------------
killed=$e2e_tmp/killed.script
start_vexhold --record "$killed"
wait_for_screen 60 menu-k looks_like_menu 0
xdotool key --delay 80 space
wait_until 30 trace_at_least 1 || fail "Start did not begin a run (killed session)"
xdotool keydown Right
wait_until 20 trace_at_least 90 || fail "the run does not tick (killed session)"
sleep 1
kill -KILL "$game_pid"
xdotool keyup Right
wait "$game_pid" 2>/dev/null || true
! grep -q ' end$' "$killed" || fail "a killed recording has an end line"
grep -q '^[0-9]* RIGHT$' "$killed" || fail "the kill lost what was played"
lines=$(wc -l <"$e2e_tmp/trace")
# Past its last line the last keys stay held: the replay walks on.
last=$(grep '^[0-9]' "$killed" | tail -n 1 | cut -d' ' -f1)
./vexhold-replay "$killed" --limit $((last + 600)) >"$e2e_tmp/killed-replay.trace" ||
    fail "vexhold-replay refused the killed recording"
head -n "$lines" "$e2e_tmp/killed-replay.trace" | cmp - "$e2e_tmp/trace" ||
    fail "the killed recording replays another run"
pass "a killed recording keeps its $lines trace lines"
