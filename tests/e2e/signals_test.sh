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

# launch [--sigint-ignored] ARG...: ./vexhold with SIGINT, SIGTERM and
# SIGHUP as a player's terminal leaves them (start_game runs it with `&`,
# which in a script ignores SIGINT), or with SIGINT ignored. Its launcher
# writes the game's pid to $e2e_tmp/pid and how it ended to $e2e_tmp/ended:
# "exit N", or "signal N" when a signal's default action killed it, before
# any of the game's code ran. Sets game_pid.
launch()
{
    local ignore=DFL
    [ "$1" = --sigint-ignored ] && { ignore=IGN; shift; }
    rm -f "$e2e_tmp/pid" "$e2e_tmp/ended"
    HOME="$home" python3 -c 'import os, signal, subprocess, sys
pid_file, ended_file, ignore = sys.argv[1:4]
for s in (signal.SIGTERM, signal.SIGHUP):
    signal.signal(s, signal.SIG_DFL)
signal.signal(signal.SIGINT, signal.SIG_IGN if ignore == "IGN" else signal.SIG_DFL)
game = subprocess.Popen(sys.argv[4:])
with open(pid_file + ".new", "w") as f:
    f.write(str(game.pid))
os.rename(pid_file + ".new", pid_file)
status = game.wait()
with open(ended_file + ".new", "w") as f:
    f.write("signal %d" % -status if status < 0 else "exit %d" % status)
os.rename(ended_file + ".new", ended_file)' "$e2e_tmp/pid" "$e2e_tmp/ended" "$ignore" \
        ./vexhold "$@" >"$e2e_tmp/trace" 2>"$e2e_tmp/stderr" </dev/null &
    e2e_pids="$! $e2e_pids"
    wait_until 30 test -s "$e2e_tmp/pid" || fail "the game did not start"
    game_pid=$(cat "$e2e_tmp/pid")
    e2e_pids="$game_pid $e2e_pids"
}

# launched_end SECONDS: waits for a launched game to end; sets ended.
launched_end()
{
    wait_until "$1" test -s "$e2e_tmp/ended" || fail "the game did not end within $1 s"
    ended=$(cat "$e2e_tmp/ended")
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
    launch --quiet
    wait_for_screen 60 "menu-$sig" looks_like_menu 0
    kill -s "$sig" "$game_pid"
    t0=$(now)
    launched_end 2
    [ "$ended" = "exit $((128 + $(kill -l "$sig")))" ] || fail "SIG$sig in the menu: $ended"
    ! grep -q 'Shutting down Allegro' "$e2e_tmp/stderr" || fail "SIG$sig in the menu: the library's handler ran"
    [ ! -e core ] && ! ls core.* >/dev/null 2>&1 || fail "SIG$sig in the menu: a core was left"
    pass "SIG$sig in the menu: status $((128 + $(kill -l "$sig"))) in $(since "$t0") s"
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
# At a random moment of the first 0.4 s (while the loader maps the
# libraries, they start, the window opens, the pictures load): a signal
# that comes before any of the game's code runs kills it by its default
# action, before it made any file; once the game's code runs, the
# recording is the first thing it opens and the end is the clean one,
# 128 + N, with the recording ended by its end line. A SIGINT that arrives
# ignored stays ignored then too.
startup_runs=0 unborn=0
for i in $(seq 12); do
    case $((i % 3)) in
    0) sig=TERM ;; 1) sig=HUP ;; 2) sig=INT ;;
    esac
    delay=$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", r % 400 / 1000 }')
    rec=$e2e_tmp/startup-$i.script
    rm -f "$rec"
    what="start-up run $i: SIG$sig after $delay s"
    if [ "$sig" = INT ]; then
        # SIGINT ignored, as `&` leaves it: it must not end (or crash) the
        # game, and a SIGTERM a moment later must.
        launch --sigint-ignored --window --quiet --record "$rec"
        sleep "$delay"
        kill -s INT "$game_pid"
        sleep 0.5
        [ ! -s "$e2e_tmp/ended" ] || fail "$what: an ignored SIGINT ended the game ($(cat "$e2e_tmp/ended"))"
        kill -s TERM "$game_pid"
        sig=TERM
    else
        launch --window --quiet --record "$rec"
        sleep "$delay"
        kill -s "$sig" "$game_pid"
    fi
    launched_end 10
    number=$(kill -l "$sig")
    if [ "$ended" = "signal $number" ]; then
        [ ! -e "$rec" ] || fail "$what: killed by the signal itself, yet the game had made its recording"
        unborn=$((unborn + 1))
    else
        [ "$ended" = "exit $((128 + number))" ] || fail "$what: $ended, not exit $((128 + number)): $(cat "$e2e_tmp/stderr")"
        tail -n 1 "$rec" | grep -qx '[0-9]* end' ||
            fail "$what: the recording has no end line: $(tail -n 1 "$rec" 2>&1)"
    fi
    ! grep -q 'Shutting down\|Aborted\|Segmentation' "$e2e_tmp/stderr" || fail "$what: $(cat "$e2e_tmp/stderr")"
    startup_runs=$((startup_runs + 1))
done
pass "signals during start-up: $startup_runs runs, each a clean 128 + N with its recording ended ($unborn before the game's code ran: no file)"

# ---- ending with the sound device running --------------------------------
# A device that takes samples faster than real time (ALSA's file device
# over its null one, as make_home sets up) keeps the audio thread waiting
# on the clock with SDL's lock on the device held, which closing the device
# takes: no way out may wait for that. Each run ends within two seconds of
# the request (a fraction of one, even at a load of 20): the signal, or,
# for Exit, the recording's end line, written just before the exit
# handlers close the device. Each waits until the
# device has taken half a second of sound past the lead (the audio thread
# is pacing), then a random moment more.
sound_played() { [ "$(sound_bytes)" -ge "$1" ]; }
exit_runs=0 slowest=0
# how | runs
for row in "INT 8" "TERM 8" "HUP 8" "Exit 8"; do
    read -r how runs <<<"$row"
    for i in $(seq "$runs"); do
        : >"$e2e_tmp/sound.raw"
        rec=$e2e_tmp/exit.script
        rm -f "$rec"
        launch --quiet --window --record "$rec"
        # 44100 Hz, 16-bit stereo after ALSA's conversion: 0.6 s.
        wait_until 60 sound_played 105840 || fail "$how run $i: no sound reached the device"
        sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.2f", r % 50 / 100 }')"
        if [ "$how" = Exit ]; then
            # Any key ends the splash; then Down, Space is Exit in the menu.
            wait_until 60 grep -q ' scene menu$' "$rec" || fail "Exit run $i: no menu"
            xdotool key --delay 60 Down space
            wait_until 30 grep -qx '[0-9]* end' "$rec" || fail "Exit run $i: Exit did not end the game"
            want="exit 0"
        else
            kill -s "$how" "$game_pid"
            want="exit $((128 + $(kill -l "$how")))"
        fi
        t0=$(now)
        wait_until 10 test -s "$e2e_tmp/ended" || fail "$how run $i: the game still ran 10 s after the request"
        took=$(since "$t0")
        ended=$(cat "$e2e_tmp/ended")
        [ "$ended" = "$want" ] || fail "$how run $i: $ended, not $want: $(cat "$e2e_tmp/stderr")"
        awk -v t="$took" 'BEGIN { exit !(t <= 2) }' || fail "$how run $i: ended $took s after the request"
        slowest=$(awk -v a="$slowest" -v b="$took" 'BEGIN { print (b > a ? b : a) }')
        exit_runs=$((exit_runs + 1))
    done
done
pass "the sound device taking samples at once: $exit_runs ends (SIGINT, SIGTERM, SIGHUP, Exit), the slowest $slowest s after the request"
