#!/bin/bash
# What the game costs the machine, and what it owes nobody: --low-power
# keeps the trace at 60 lines a second at a small share of a core; a short
# Esc tap counts; a standard output that nobody reads, or whose reader has
# gone, neither stops nor kills the game; --quiet writes nothing.
# usage: power_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
cd "${1:?usage: power_test.sh BUILD_DIR}"
[ -x ./vexhold ] || fail "no ./vexhold in $PWD"

start_display
home=$(make_home file)

# start_with STDOUT ARGS...: starts ./vexhold with options, its standard
# output into STDOUT (a file, or "pipe-full"/"pipe-gone": a one-page pipe
# nobody reads, or whose reader has gone), its errors to $e2e_tmp/stderr.
start_with()
{
    local out=$1
    shift
    case $out in
    pipe-*)
        # The wrapper keeps (or closes) the read end and waits for the game.
        env HOME="$home" python3 - "${out#pipe-}" "$e2e_tmp/game.pid" ./vexhold "$@" <<'EOF' 2>"$e2e_tmp/stderr" &
import fcntl, os, subprocess, sys
mode, pid_file, argv = sys.argv[1], sys.argv[2], sys.argv[3:]
r, w = os.pipe()
fcntl.fcntl(w, 1031, 4096)   # F_SETPIPE_SZ: one page, full within seconds
if mode == "gone":
    os.close(r)
game = subprocess.Popen(argv, stdout=w, stdin=subprocess.DEVNULL)
os.close(w)
with open(pid_file, "w") as f:
    f.write(str(game.pid))
sys.exit(game.wait())
EOF
        wrapper_pid=$!
        e2e_pids="$wrapper_pid $e2e_pids"
        # Python starting on a loaded machine can take many seconds.
        wait_until 60 test -s "$e2e_tmp/game.pid" || fail "the pipe wrapper did not start the game"
        game_pid=$(cat "$e2e_tmp/game.pid")
        rm -f "$e2e_tmp/game.pid"
        e2e_pids="$game_pid $e2e_pids"
        ;;
    *)
        env HOME="$home" ./vexhold "$@" >"$out" 2>"$e2e_tmp/stderr" </dev/null &
        game_pid=$!
        wrapper_pid=$game_pid
        e2e_pids="$game_pid $e2e_pids"
        ;;
    esac
}

# wait_for_wrapper SECONDS: like wait_for_exit, for whichever process the
# test started (its status is the game's).
wait_for_wrapper()
{
    wait_until "$1" sh -c "! kill -0 $wrapper_pid 2>/dev/null" ||
        fail "the game did not end within $1 s"
    game_status=0
    wait "$wrapper_pid" || game_status=$?
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# cores_used SECONDS: the share of one core the game and the X server took
# together over SECONDS.
cores_used()
{
    local g0 x0 g1 x1
    g0=$(cpu_ticks "$game_pid")
    x0=$(cpu_ticks "$e2e_xvfb_pid")
    sleep "$1"
    g1=$(cpu_ticks "$game_pid")
    x1=$(cpu_ticks "$e2e_xvfb_pid")
    awk -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v hz="$(getconf CLK_TCK)" -v s="$1" \
        'BEGIN { printf "%.3f (game %.3f, X %.3f)", (g + x) / hz / s, g / hz / s, x / hz / s }'
}

below() { awk -v a="${1%% *}" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# The splash gives way to the menu by itself.
to_menu()
{
    wait_for_screen 60 "$1-menu" looks_like_menu 0
}

# ---- --low-power: the same 60 updates a second, a small share of a core ----
start_with "$e2e_tmp/trace" --low-power
to_menu low-power
sleep 1
menu_cost=$(cores_used 5)
below "$menu_cost" 0.3 || fail "--low-power on the menu takes $menu_cost of a core"
xdotool key --delay 80 space
wait_until 30 trace_at_least 1 || fail "--low-power: Start did not begin a run"
run_bytes=$(sound_bytes)
xdotool keydown Right
lines0=$(trace_lines)
t0=$(now)
play_cost=$(cores_used 5)
lines=$(( $(trace_lines) - lines0 ))
rate=$(awk -v n="$lines" -v s="$(since "$t0")" 'BEGIN { printf "%.1f", n / s }')
xdotool keyup Right
awk -v r="$rate" 'BEGIN { exit !(r >= 50 && r <= 70) }' ||
    fail "--low-power: $rate trace lines a second in play, not 60"
below "$play_cost" 0.3 || fail "--low-power in play takes $play_cost of a core"
is_audible "$(loudest "$run_bytes" "$(sound_bytes)")" || fail "--low-power: no music in play"
xdotool key --delay 80 Escape
wait_for_screen 30 low-power-menu-again looks_like_menu 0
xdotool key --delay 80 Escape
wait_for_wrapper 30
[ "$game_status" -eq 0 ] || fail "--low-power: status $game_status after Esc in the menu"
pass "--low-power: $rate lines a second in play; cores used (game + X): menu $menu_cost, play $play_cost"

# ---- a tap shorter than a tick still counts -------------------------------
for try in 1 2 3; do
    start_with "$e2e_tmp/trace"
    to_menu "tap$try"
    xdotool keydown Escape keyup Escape
    wait_until 10 sh -c "! kill -0 $game_pid 2>/dev/null" ||
        fail "tap $try: an Esc tap on the menu did not end the game"
    wait_for_wrapper 5
done
pass "an Esc tap on the menu ends the game on the first try, 3 times out of 3"

# ---- standard output full, or its reader gone ------------------------------
for kind in full gone; do
    start_with "pipe-$kind"
    to_menu "pipe-$kind"
    xdotool key --delay 80 space
    wait_for_screen 30 "pipe-$kind-play" looks_like_play
    # A full page of lines and more: a blocking write would stop the game here.
    xdotool keydown Right
    sleep 10
    xdotool keyup Right
    xdotool key --delay 80 Escape
    wait_for_screen 15 "pipe-$kind-menu" looks_like_menu 0
    xdotool key --delay 80 Escape
    wait_for_wrapper 15
    [ "$game_status" -eq 0 ] || fail "pipe $kind: status $game_status (141 is SIGPIPE)"
    grep -v '^ALSA' "$e2e_tmp/stderr" | grep -q "trace lines not written" ||
        fail "pipe $kind: no note of the dropped lines on stderr: $(cat "$e2e_tmp/stderr")"
    pass "pipe $kind: the game answered Esc, exited 0, noted: $(grep 'trace lines' "$e2e_tmp/stderr")"
done

# ---- --quiet --------------------------------------------------------------
start_with "$e2e_tmp/quiet-trace" --quiet
to_menu quiet
xdotool key --delay 80 space
wait_for_screen 30 quiet-play looks_like_play
sleep 1
xdotool key --delay 80 Escape
wait_for_screen 15 quiet-menu looks_like_menu 0
xdotool key --delay 80 Escape
wait_for_wrapper 15
[ "$game_status" -eq 0 ] || fail "--quiet: status $game_status"
[ ! -s "$e2e_tmp/quiet-trace" ] || fail "--quiet wrote $(wc -c <"$e2e_tmp/quiet-trace") bytes"
pass "--quiet: a run, and nothing on standard output"
