#!/bin/sh
# Hostile recordings and scripts, for vexhold-replay and the game's --play
# and --record alike: each is refused at once (within the time bound) with a
# message naming the file and its status (2: not a recording, or the command
# line asks for the impossible; 1: the recording cannot be written), and a
# file refused as a recording is left as it was. No display is needed: all
# of it happens before the game starts.
# usage: recordings_test.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: recordings_test.sh BUILD_DIR}" && pwd)
work=$(mktemp -d)
holder=""
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
cd "$work"

printf '0 -\n3 ESC\n10 end\n' > short.script
cp short.script kept.script
: > empty.script
printf '# only comments\n\n' > comments.script
mkdir folder.script
mkfifo fifo.script
printf '0 idle 999999999999\n10 end\n' > huge-idle.script
printf '0 idle 1000000000\n10 end\n' > many-idle.script
printf '0 ticks 5000000000\n' > huge-ticks.script
# 17 MiB of valid lines: more than any recording of a real session.
awk 'BEGIN { for (i = 0; i < 1800000; ++i) printf "%d -\n", i }' > long.script
cp short.script locked.script
# Another game recording into locked.script: it holds the lock.
flock locked.script sleep 30 &
holder=$!
mkdir -p gone && (cd gone && rmdir "$work/gone" && \
    exec env -u DISPLAY "$build/vexhold" --data "$build" --record gone.script) \
    > /dev/null 2> gone.err
gone_status=$?

# check NAME STATUS MESSAGE [-C DIR] COMMAND...: runs COMMAND (in DIR) with
# no display and a time bound; the status and a line of standard error must match.
check() {
    case_name=$1 want=$2 message=$3
    shift 3
    timeout -k 5 10 env -u DISPLAY "$@" > out 2> err < /dev/null
    status=$?
    if [ "$status" -ne "$want" ] || { [ -n "$message" ] && ! grep -q -- "$message" err; }; then
        echo "FAIL $case_name: status $status (wanted $want), stderr:"; cat err
        failures=$((failures + 1))
    else
        echo "ok   $case_name"
    fi
}

game=$build/vexhold
replay=$build/vexhold-replay
for name in vexhold-replay "vexhold --play"; do
    tool=$build/$name
    # $tool is a command and maybe an option: split on purpose.
    # shellcheck disable=SC2086
    {
    check "$name /dev/zero"      2 "/dev/zero: cannot read it (not a regular file)" $tool /dev/zero
    check "$name /dev/urandom"   2 "/dev/urandom: cannot read it (not a regular file)" $tool /dev/urandom
    check "$name /dev/null"      2 "/dev/null: cannot read it (not a regular file)" $tool /dev/null
    check "$name a folder"       2 "folder.script: cannot read it (it is a folder)" $tool folder.script
    check "$name a FIFO"         2 "fifo.script: cannot read it (not a regular file)" $tool fifo.script
    check "$name an empty file"  2 "empty.script: holds no line of input" $tool empty.script
    check "$name only comments"  2 "comments.script: holds no line of input" $tool comments.script
    check "$name 17 MiB"         2 "long.script: cannot read it (larger than any file" $tool long.script
    check "$name idle count"     2 "huge-idle.script: line 1: 'idle' count over 1000000000" $tool huge-idle.script
    check "$name ticks count"    2 "huge-ticks.script: line 1: 'ticks' count over 1000000000" $tool huge-ticks.script
    }
done
check "idle passes under --limit" 0 "" -C "$build" "$replay" "$work/many-idle.script" --limit 10
check "--play F --record F" 2 "kept.script: cannot record into the recording being played" \
    "$game" --play kept.script --record kept.script
check "--record to a FIFO"  1 "fifo.script: cannot write the recording (not a regular file)" \
    "$game" --record fifo.script
check "--record /dev/full"  1 "/dev/full: cannot write the recording (not a regular file)" \
    "$game" --record /dev/full
check "--record a locked file" 1 "locked.script: cannot write the recording (another game is recording into it)" \
    "$game" --record locked.script
cmp -s short.script kept.script || { echo "FAIL: the played file was changed"; failures=$((failures + 1)); }
cmp -s short.script locked.script || { echo "FAIL: the locked file was changed"; failures=$((failures + 1)); }

# A relative --record from a folder that was deleted: never written into the
# data folder instead.
if [ "$gone_status" -eq 1 ] && grep -q "gone.script: cannot write the recording" gone.err &&
   [ ! -e "$build/gone.script" ]; then
    echo "ok   --record from a deleted folder"
else
    echo "FAIL --record from a deleted folder: status $gone_status, stderr:"; cat gone.err
    rm -f "$build/gone.script"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
