#!/bin/bash
# Standard output or error closed when the game or vexhold-replay starts:
# the trace and the messages go nowhere, never into the next file opened
# (a log, a recording, the X connection). Each case: the tool, the stream
# closed, the arguments; it must end within the bound with status 0 (1
# where the case fails on purpose) and leave its files clean. And standard
# output on a full disk.
# usage: streams_test.sh BUILD_DIR SCRIPT_DIR
here=$(cd "$(dirname "$0")/../e2e" && pwd)
. "$here/lib.sh"
cd "${1:?usage: streams_test.sh BUILD_DIR SCRIPT_DIR}"
scripts=${2:?usage: streams_test.sh BUILD_DIR SCRIPT_DIR}
play=$scripts/esc_from_run.script
route=$scripts/route_all_items.script

start_display
home=$(make_home file)
log=$e2e_tmp/log
rec=$e2e_tmp/rec.script
./vexhold-replay "$play" >"$e2e_tmp/played.trace"

# run CLOSED COMMAND...: COMMAND with descriptor CLOSED (1 or 2) closed and
# the other one into a file; sets status.
run()
{
    local closed=$1
    shift
    rm -f "$log" "$rec"
    status=0
    if [ "$closed" = 1 ]; then
        env HOME="$home" timeout -k 5 60 "$@" >&- 2>"$e2e_tmp/other" </dev/null || status=$?
    else
        env HOME="$home" timeout -k 5 60 "$@" 2>&- >"$e2e_tmp/other" </dev/null || status=$?
    fi
}

# clean FILE: no trace line and no message in FILE.
clean() { ! grep -qE '^(quitting|vexhold)' "$1"; }

# The recording replays as what was played.
replays() { ./vexhold-replay "$rec" >"$e2e_tmp/rec.trace" && cmp -s "$e2e_tmp/played.trace" "$e2e_tmp/rec.trace"; }

# closed | want | check | command
failures=0
while IFS='|' read -r closed want check args; do
    # $args holds several words: split on purpose.
    # shellcheck disable=SC2086
    run "$closed" $args
    if [ "$status" -ne "$want" ] || ! eval "$check"; then
        echo "FAIL: $args with $closed closed: status $status (wanted $want), or not $check" >&2
        failures=$((failures + 1))
    else
        pass "$args with $closed closed: status $status, $check"
    fi
done <<EOF
1|0|clean $log|./vexhold-replay $route --limit 400 --log $log
2|1|clean $rec|env -u DISPLAY ./vexhold --record $rec
1|0|true|./vexhold --window --play $play
2|0|true|./vexhold --window --play $play
1|0|clean $rec && replays|./vexhold --window --play $play --record $rec
EOF

# Standard output on a full disk: help and version fail with the error, the
# game's trace is told as not written for that error, not as closed.
# want | message | command
while IFS='|' read -r want message args; do
    status=0
    # shellcheck disable=SC2086
    env HOME="$home" timeout -k 5 60 $args >/dev/full 2>"$e2e_tmp/other" </dev/null || status=$?
    if [ "$status" -ne "$want" ] || ! grep -q -- "$message" "$e2e_tmp/other"; then
        echo "FAIL: $args into /dev/full: status $status (wanted $want)" >&2
        cat "$e2e_tmp/other" >&2
        failures=$((failures + 1))
    else
        pass "$args into /dev/full: status $status, $message"
    fi
done <<EOF
1|^vexhold: cannot write to standard output (No space left on device)|./vexhold --help
1|^vexhold: cannot write to standard output (No space left on device)|./vexhold --version
0|trace lines not written: cannot write to standard output (No space left on device)|./vexhold --window --play $play
EOF
[ "$failures" -eq 0 ]
