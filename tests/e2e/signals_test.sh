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
