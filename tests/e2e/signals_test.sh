#!/bin/bash
# SIGINT, SIGTERM and SIGHUP end the game through its normal way out within
# two seconds: status 128 + the signal's number, no crash, no abort, no core,
# the library's own "Shutting down" handler never reached. A game started
# with SIGINT ignored (as `&` does in a script) keeps it ignored and goes on.
# Ctrl+Alt+End ends it cleanly too.
# usage: signals_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
cd "${1:?usage: signals_test.sh BUILD_DIR}"
[ -x ./vexhold ] || fail "no ./vexhold in $PWD"
start_display
home=$(make_home file)
ulimit -c unlimited 2>/dev/null || true

# The game with its signals as a player's terminal leaves them (start_game
# runs it with `&`, which in a script ignores SIGINT).
start_game_default_signals()
{
    HOME="$home" python3 -c 'import os, signal, sys
for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
    signal.signal(s, signal.SIG_DFL)
os.execv("./vexhold", ["./vexhold", "--quiet"])' >"$e2e_tmp/trace" 2>"$e2e_tmp/stderr" </dev/null &
    game_pid=$!
    e2e_pids="$game_pid $e2e_pids"
}

clean_end()
{
    local what=$1 want=$2 t0
    t0=$(now)
    wait_for_exit 2
    [ "$game_status" -eq "$want" ] || fail "$what: status $game_status, not $want"
    ! grep -q 'Shutting down Allegro' "$e2e_tmp/stderr" || fail "$what: the library's handler ran"
    [ ! -e core ] && ! ls core.* >/dev/null 2>&1 || fail "$what: a core was left"
    pass "$what: status $want in $(since "$t0") s"
}

for sig in INT TERM HUP; do
    start_game_default_signals
    wait_for_screen 60 "menu-$sig" looks_like_menu 0
    kill -s "$sig" "$game_pid"
    clean_end "SIG$sig in the menu" $((128 + $(kill -l "$sig")))
done

# Started in the background of a script: SIGINT arrives ignored and stays so.
start_game "$home" -- --quiet
wait_for_screen 60 menu-ignored looks_like_menu 0
kill -s INT "$game_pid"
sleep 1
game_running || fail "an ignored SIGINT ended the game"
wait_for_screen 10 still-menu looks_like_menu 0
kill -s TERM "$game_pid"
clean_end "SIGINT ignored as inherited, then SIGTERM" 143

# Ctrl+Alt+End: the library's emergency exit, now a clean stop.
start_game "$home" -- --quiet
wait_for_screen 60 menu-keys looks_like_menu 0
xdotool key ctrl+alt+End
clean_end "Ctrl+Alt+End" 0

# ---- signals during start-up -------------------------------------------
# At a random moment of the first 0.4 s (while the libraries start, the
# window opens, the pictures load): always the clean end, 128 + N, with the
# recording ended by its end line; a SIGINT that arrives ignored stays
# ignored then too. (The first milliseconds, while the dynamic loader maps
# the libraries and no code of the game has run, are left out.)
startup_runs=0
for i in $(seq 12); do
    case $((i % 3)) in
    0) sig=TERM ;; 1) sig=HUP ;; 2) sig=INT ;;
    esac
    delay=$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", 0.03 + r % 370 / 1000 }')
    rec=$e2e_tmp/startup-$i.script
    rm -f "$rec"
    if [ "$sig" = INT ]; then
        # Started with `&`: SIGINT ignored; it must not end (or crash) the
        # game, and a SIGTERM a moment later must.
        start_game "$home" -- --window --quiet --record "$rec"
        sleep "$delay"
        kill -s INT "$game_pid"
        sleep 0.5
        game_running || { wait_for_exit 1; fail "start-up run $i: an ignored SIGINT after $delay s ended the game ($game_status)"; }
        kill -s TERM "$game_pid"
        want=143
    else
        # (`&` leaves SIGTERM and SIGHUP as they were: not ignored.)
        start_game "$home" -- --window --quiet --record "$rec"
        sleep "$delay"
        kill -s "$sig" "$game_pid"
        want=$((128 + $(kill -l "$sig")))
    fi
    wait_for_exit 5
    [ "$game_status" -eq "$want" ] ||
        fail "start-up run $i: SIG$sig after $delay s: status $game_status, not $want: $(cat "$e2e_tmp/stderr")"
    tail -n 1 "$rec" | grep -qx '[0-9]* end' ||
        fail "start-up run $i: SIG$sig after $delay s: the recording has no end line: $(tail -n 1 "$rec")"
    ! grep -q 'Shutting down\|Aborted\|Segmentation' "$e2e_tmp/stderr" || fail "start-up run $i: $(cat "$e2e_tmp/stderr")"
    startup_runs=$((startup_runs + 1))
done
pass "signals during start-up: $startup_runs runs, each a clean 128 + N with its recording ended"
