#!/bin/bash
# Every session kept: the game records itself into the player's recordings
# folder ($HOME/.local/state/vexhold/recordings here), one file a session;
# with 20 there, a new session removes the oldest, never one a running game
# still records into; the kept recording replays to the trace the session
# printed. A folder that cannot be made costs one line and the game plays;
# --no-recording writes nothing. Watching (--play): Space holds the game
# (even with --low-power, and Esc still ends it there), Right held plays it
# four times as fast, and neither changes what is played.
# usage: kept_recordings_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
cd "${1:?usage: kept_recordings_test.sh BUILD_DIR}"
[ -x ./vexhold ] && [ -x ./vexhold-replay ] || fail "no ./vexhold or ./vexhold-replay in $PWD"

start_display
home=$(make_home file)
folder=$home/.local/state/vexhold/recordings

# run_vexhold NAME HOME ARG...: the game, its trace in $e2e_tmp/NAME.trace
# and errors in $e2e_tmp/NAME.err; sets game_pid.
run_vexhold()
{
    local name=$1 home=$2
    shift 2
    env HOME="$home" ./vexhold "$@" >"$e2e_tmp/$name.trace" 2>"$e2e_tmp/$name.err" </dev/null &
    game_pid=$!
    e2e_pids="$game_pid $e2e_pids"
}

recordings() { find "$folder" -name '*.script' | sort; }
count_recordings() { recordings | wc -l; }
old() { printf '%s/2025-06-01T12-%02d-05-000.script' "$folder" "$1"; }

# ---- 21 old recordings, the oldest one a running game records into --------
mkdir -p "$folder"
for n in $(seq 0 20); do
    printf '0 -\n10 end\n' >"$(old "$n")"
done
run_vexhold holder "$home" --record "$(old 0)"
holder=$game_pid
# It holds the file once it has written its header; stopped there, it keeps
# it (and its window, if any yet, stays under the next game's).
wait_until 30 grep -q '^# vexhold' "$(old 0)" || fail "the holding game never recorded"
kill -STOP "$holder"

# ---- a session, kept automatically ----------------------------------------
run_vexhold session "$home"
wait_for_screen 60 menu looks_like_menu 0
[ -e "$(old 0)" ] || fail "the recording a running game holds was removed"
[ ! -e "$(old 1)" ] || fail "the oldest free recording stayed"
[ -e "$(old 2)" ] || fail "one recording too many was removed"
[ "$(count_recordings)" -eq 21 ] || fail "$(count_recordings) recordings, not 20 and the held one"
kept=$(recordings | tail -n 1)
case $(basename "$kept") in
2[0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]-[0-5][0-9]-[0-6][0-9]-[0-9][0-9][0-9].script) ;;
*) fail "the session's recording is named $(basename "$kept")" ;;
esac
pass "20 recordings and the held one, the newest $(basename "$kept")"

xdotool key --delay 80 space
wait_until 30 sh -c "[ -s '$e2e_tmp/session.trace' ]" || fail "Start did not begin a run"
xdotool keydown Right
wait_until 20 sh -c "[ \$(wc -l <'$e2e_tmp/session.trace') -ge 90 ]" || fail "the run does not tick"
xdotool keyup Right
xdotool key --delay 80 space Escape
wait_for_screen 30 menu-again looks_like_menu 0
xdotool key --delay 80 Down
wait_for_screen 15 menu-exit looks_like_menu 1
xdotool key --delay 80 space
wait_for_exit 30
[ "$game_status" -eq 0 ] || fail "the kept session ended with status $game_status"
[ ! -s "$e2e_tmp/session.err" ] || fail "the kept session said: $(cat "$e2e_tmp/session.err")"
tail -n 1 "$kept" | grep -qx '[0-9]* end' || fail "the kept recording has no end line"
./vexhold-replay "$kept" >"$e2e_tmp/replayed.trace" || fail "vexhold-replay refused the kept recording"
cmp "$e2e_tmp/session.trace" "$e2e_tmp/replayed.trace" || fail "the kept recording replays another run"
pass "the kept recording replays to the session's $(wc -l <"$e2e_tmp/session.trace") trace lines"

kill -CONT "$holder"
kill -TERM "$holder"
game_pid=$holder
wait_for_exit 30
tail -n 1 "$(old 0)" | grep -qx '[0-9]* end' || fail "the holding game's recording was spoilt"

# ---- --no-recording: nothing written, nothing removed ---------------------
before=$(recordings)
run_vexhold none "$home" --no-recording
wait_for_screen 60 menu-none looks_like_menu 0
xdotool key --delay 80 Escape
wait_for_exit 30
[ "$game_status" -eq 0 ] || fail "--no-recording: status $game_status"
[ "$(recordings)" = "$before" ] || fail "--no-recording changed the folder"
bare=$e2e_tmp/home-bare
mkdir "$bare"
cp "$home/.asoundrc" "$bare/"
run_vexhold bare "$bare" --no-recording
wait_for_screen 60 menu-bare looks_like_menu 0
xdotool key --delay 80 Escape
wait_for_exit 30
[ ! -e "$bare/.local" ] || fail "--no-recording wrote $(find "$bare/.local")"
pass "--no-recording writes nothing"

# ---- the next session: the held one is free now, and 20 stay ---------------
run_vexhold next "$home"
wait_for_screen 60 menu-next looks_like_menu 0
xdotool key --delay 80 Escape
wait_for_exit 30
[ "$(count_recordings)" -eq 20 ] || fail "$(count_recordings) recordings after the next session"
[ ! -e "$(old 0)" ] && [ ! -e "$(old 2)" ] && [ -e "$(old 3)" ] && [ -e "$kept" ] ||
    fail "not the two oldest went: $(recordings | head -n 3)"
pass "once free, the oldest goes: 20 recordings"

# ---- a folder that cannot be made ------------------------------------------
# (A file in its place: root, as CI runs, writes wherever modes forbid.)
blocked=$e2e_tmp/home-blocked
mkdir -p "$blocked/.local"
cp "$home/.asoundrc" "$blocked/"
: >"$blocked/.local/state"
run_vexhold blocked "$blocked"
wait_for_screen 60 menu-blocked looks_like_menu 0
xdotool key --delay 80 space
wait_until 30 sh -c "[ -s '$e2e_tmp/blocked.trace' ]" || fail "unrecorded, the game does not play"
xdotool key --delay 80 Escape
wait_for_screen 30 menu-blocked-again looks_like_menu 0
xdotool key --delay 80 Escape
wait_for_exit 30
[ "$game_status" -eq 0 ] || fail "unrecorded, the game ended with status $game_status"
[ "$(wc -l <"$e2e_tmp/blocked.err")" -eq 1 ] &&
    grep -q "$blocked/.local/state is not a folder.*this session is not recorded" "$e2e_tmp/blocked.err" ||
    fail "unrecorded, the game said: $(cat "$e2e_tmp/blocked.err")"
pass "an unusable folder: $(cat "$e2e_tmp/blocked.err")"

# ---- watching: Space holds, even with --low-power --------------------------
# Start, then a long walk: a minute of updates.
long=$e2e_tmp/long.script
printf '122 SPACE\n123 -\n170 RIGHT\n400 LEFT\n700 SPACE RIGHT\n760 RIGHT\n3700 end\n' >"$long"
./vexhold-replay "$long" >"$e2e_tmp/long.trace" || fail "vexhold-replay refused the long walk"
lines() { wc -l <"$e2e_tmp/$1.trace"; }
# still NAME: the trace has not grown for a second.
still()
{
    local a
    a=$(lines "$1")
    sleep 1
    [ "$(lines "$1")" -eq "$a" ]
}
before=$(recordings)
run_vexhold paused "$home" --play "$long" --low-power
wait_until 60 sh -c "[ \$(wc -l <'$e2e_tmp/paused.trace') -ge 30 ]" || fail "--play never reached the run"
xdotool key --delay 80 space
wait_until 20 still paused || fail "Space did not hold the playback"
held_at=$(lines paused)
sleep 2
[ "$(lines paused)" -eq "$held_at" ] || fail "the held playback ran on from $held_at to $(lines paused)"
xdotool key --delay 80 space
wait_until 20 sh -c "[ \$(wc -l <'$e2e_tmp/paused.trace') -gt $((held_at + 60)) ]" ||
    fail "Space again did not let the playback go on"
xdotool key --delay 80 space
wait_until 20 still paused || fail "Space did not hold the playback a second time"
xdotool key --delay 80 Escape
wait_for_exit 15
[ "$game_status" -eq 0 ] || fail "Esc while held: status $game_status"
shown=$(lines paused)
head -n "$shown" "$e2e_tmp/long.trace" | cmp - "$e2e_tmp/paused.trace" ||
    fail "the held and resumed playback differs from the recording's"
[ "$(recordings)" = "$before" ] || fail "watching kept a recording of its own"
pass "Space held the playback at $held_at, let it go, held it again; Esc ended it at $shown"

# ---- watching: Right held plays four times as fast -------------------------
run_vexhold fast "$home" --play "$long" --record "$e2e_tmp/fast.script"
wait_until 60 sh -c "[ -n \"\$(xdotool search --classname '^io\.github\.vexhold\.vexhold\$')\" ]" ||
    fail "no window for the fast playback"
t0=$(now)
xdotool keydown Right
wait_for_exit 90
xdotool keyup Right
took=$(since "$t0")
[ "$game_status" -eq 0 ] || fail "the fast playback ended with status $game_status"
cmp "$e2e_tmp/long.trace" "$e2e_tmp/fast.trace" || fail "the fast playback printed another trace"
diff -u <(grep -v '^#' "$long") <(grep -v '^#' "$e2e_tmp/fast.script") ||
    fail "the fast playback ran other input"
# At real speed 3700 updates take at least 61 s.
awk -v t="$took" 'BEGIN { exit !(t < 40) }' || fail "Right held: 3700 updates took $took s"
pass "Right held: 3700 updates in $took s, the same trace"
