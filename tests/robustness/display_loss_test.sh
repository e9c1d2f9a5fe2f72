#!/bin/bash
# The X server going away under the game (killed, or ending with the
# session) at random moments, from the first milliseconds of start-up to
# the middle of a run: every run ends, at its next call on the display, with status 1
# and one line on standard error, never by a signal (an abort, a core) and
# never hanging, and its recording ends with its end line and replays.
# usage: display_loss_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")/../e2e" && pwd)
. "$here/lib.sh"
cd "${1:?usage: display_loss_test.sh BUILD_DIR}"
[ -x ./vexhold ] && [ -x ./vexhold-replay ] || fail "no ./vexhold or ./vexhold-replay in $PWD"
home=$(make_home file)

# name | the game's options | when: from the game's start, or from the first
# update of a run | the kill comes between these many ms | runs
cases=(
    "start-up, full screen           |                     | start |    0 |  300 | 8"
    "start-up, --window --low-power  | --window --low-power | start |    0 |  300 | 7"
    "splash and menu, full screen    |                     | start |  300 | 2500 | 7"
    "a run, --window                 | --window            | play  |    0 | 1500 | 8"
)

trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }

# The menu in the game's window, wherever the window is (without a window
# manager a window is centred on the screen).
menu_in_window()
{
    local id x y
    id=$(xdotool search --classname '^io\.github\.vexhold\.vexhold$' 2>/dev/null | head -n 1)
    [ -n "$id" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$id" | grep -E '^[XY]=')"
    convert "$1" -crop "800x600+$X+$Y" +repage "$e2e_tmp/window.png"
    looks_like_menu 0 "$e2e_tmp/window.png"
}

# kill_display SIGNAL: ends the display under the game; a server killed
# outright leaves its lock and socket behind, which are ours to remove.
kill_display()
{
    local n=${DISPLAY#:}
    kill "-$1" "$e2e_xvfb_pid" 2>/dev/null || true
    wait "$e2e_xvfb_pid" 2>/dev/null || true
    e2e_xvfb_pid=""
    rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
}

runs=0 slowest=0
for row in "${cases[@]}"; do
    IFS='|' read -r name options when from to count <<<"$row"
    name=$(trim "$name") when=$(trim "$when") count=$(trim "$count")
    for i in $(seq "$count"); do
        signal=KILL
        [ $((i % 2)) -eq 0 ] && signal=TERM
        delay=$((from + RANDOM % (to - from + 1)))
        what="$name, run $i: SIG$signal $delay ms after the $when"
        rec=$e2e_tmp/run.script
        rm -f "$rec"
        start_display 1024x768
        # shellcheck disable=SC2086  # the options are words
        start_game "$home" -- --record "$rec" $options
        if [ "$when" = play ]; then
            wait_for_screen 60 "menu" menu_in_window
            xdotool key --delay 80 space
            wait_until 30 trace_at_least 1 || fail "$what: Start did not begin a run"
        fi
        sleep "$(awk -v ms="$delay" 'BEGIN { printf "%.3f", ms / 1000 }')"
        killed=$(now)
        kill_display "$signal"
        # The game finds the loss at its next call on the display, which a
        # loaded machine can put seconds off (the pictures' checks at
        # start-up touch no display): the bound is only against a hang.
        wait_until 60 sh -c "! kill -0 $game_pid 2>/dev/null" || {
            kill -KILL "$game_pid"
            fail "$what: the game still ran 60 s later"
        }
        took=$(since "$killed")
        slowest=$(awk -v a="$slowest" -v b="$took" 'BEGIN { print (b > a ? b : a) }')
        game_status=0
        wait "$game_pid" || game_status=$?
        [ "$game_status" -eq 1 ] ||
            fail "$what: status $game_status; standard error: $(cat "$e2e_tmp/stderr")"
        # (The sound library's own complaints about this machine aside.)
        grep -v '^ALSA lib ' "$e2e_tmp/stderr" >"$e2e_tmp/said" || true
        [ "$(wc -l <"$e2e_tmp/said")" -eq 1 ] && grep -q '^vexhold: ' "$e2e_tmp/said" ||
            fail "$what: not one line of the game's on standard error: $(cat "$e2e_tmp/said")"
        tail -n 1 "$rec" | grep -qx '[0-9]* end' ||
            fail "$what: the recording does not end with its end line: $(tail -n 2 "$rec")"
        ./vexhold-replay "$rec" >/dev/null 2>"$e2e_tmp/replay-errors" ||
            fail "$what: the recording does not replay: $(cat "$e2e_tmp/replay-errors")"
        runs=$((runs + 1))
    done
    pass "$name: $count runs, each ended with status 1, one line, its recording whole"
done
pass "$runs runs, the slowest ended $slowest s after the display went away"
