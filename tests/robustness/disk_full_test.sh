#!/bin/bash
# The disk filling up under --record (a 64 KiB tmpfs; where nothing can be
# mounted, a file size limit that ends writes the same way), and a file
# size limit (ulimit -f) as such. The game plays
# on, tells it on standard error at once and ends with status 1; the
# recording keeps every whole pass up to the failure and ends there, also
# when space returns later: it replays as the beginning of the session.
# With no room at all, or a device in place of a file, the game does not
# start (status 1).
# usage: disk_full_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")/../e2e" && pwd)
. "$here/lib.sh"
cd "${1:?usage: disk_full_test.sh BUILD_DIR}"

disk=$e2e_tmp/disk
mkdir "$disk"
if mount -t tmpfs -o size=64k vexhold-test "$disk" 2>/dev/null; then
    trap 'umount "$disk" 2>/dev/null; e2e_cleanup' EXIT
    mounted=yes
else
    mounted=no
fi

# A run that changes keys at every update from 130 to 600: about 15 bytes
# of recording an update, so 4 KiB fill up some 7 s into the game.
play=$e2e_tmp/busy.script
{
    printf '0 -\n122 SPACE\n123 -\n'
    for u in $(seq 130 2 598); do printf '%d LEFT RIGHT UP DOWN\n%d -\n' "$u" $((u + 1)); done
    printf '600 end\n'
} >"$play"
./vexhold-replay "$play" >"$e2e_tmp/played.trace"

start_display
# Sound into nothing: a sound file would be held to the size limit too.
home=$e2e_tmp/home-null
mkdir "$home"
printf 'pcm.!default { type null }\n' >"$home/.asoundrc"

# fill BY ROOM: leaves ROOM bytes for the recording, on the disk or under a
# file size limit (which also stands for the disk where nothing can be
# mounted).
fill()
{
    rm -f "$disk"/*
    limit=unlimited
    if [ "$1" = disk ] && [ "$mounted" = yes ]; then
        head -c $((65536 - $2)) /dev/zero >"$disk/filler" 2>/dev/null || true
    else
        limit=$(($2 / 1024))
    fi
}

# name | full by | room left (bytes) | recording | status | message
failures=0
while IFS='|' read -r name by room rec want message; do
    fill "$by" "$room"
    # A write past the limit fails as on a full disk: the game itself keeps
    # SIGXFSZ from killing it. The trace and the messages go through pipes,
    # which no limit holds.
    : >"$e2e_tmp/stderr"
    env HOME="$home" bash -c 'ulimit -f "$0"; exec "$@"' "$limit" \
        ./vexhold --window --play "$play" --record "$rec" \
        > >(cat >"$e2e_tmp/trace") 2> >(cat >"$e2e_tmp/stderr") </dev/null &
    game_pid=$!
    e2e_pids="$game_pid $e2e_pids"
    told_in_time=yes
    during=no
    if [ "$want" = mid-game ]; then
        during=yes
        want=1
        wait_until 30 grep -q "cannot write the recording" "$e2e_tmp/stderr" && game_running ||
            told_in_time=no
        rm -f "$disk/filler"   # space returns: nothing more may be written
    fi
    wait_for_exit 60
    if [ "$game_status" -ne "$want" ] || [ "$told_in_time" = no ] ||
       ! wait_until 5 grep -q -- "$message" "$e2e_tmp/stderr"; then
        echo "FAIL $name: status $game_status (wanted $want), told while playing: $told_in_time" >&2
        cat "$e2e_tmp/stderr" >&2
        failures=$((failures + 1))
        continue
    fi
    if [ "$during" = yes ]; then
        # It ends with an end line at the update the message names, and
        # replays as the beginning of what was played.
        end=$(sed -n 's/.*it ends before update \([0-9]*\),.*/\1/p' "$e2e_tmp/stderr")
        last=$(tail -n 1 "$rec")
        ./vexhold-replay "$rec" >"$e2e_tmp/rec.trace" 2>"$e2e_tmp/rec.err"
        replay_status=$?
        size=$(stat -c %s "$e2e_tmp/rec.trace")
        if [ "$last" != "$end end" ] || [ "$replay_status" -ne 0 ] || [ "$end" -lt 200 ] ||
           [ "$size" -eq 0 ] || ! head -c "$size" "$e2e_tmp/played.trace" | cmp -s - "$e2e_tmp/rec.trace"; then
            echo "FAIL $name: last line '$last', message's end $end, replay status $replay_status" >&2
            cat "$e2e_tmp/rec.err" >&2
            failures=$((failures + 1))
            continue
        fi
    fi
    pass "$name: status $game_status, $(grep -m 1 "^vexhold:" "$e2e_tmp/stderr")"
done <<EOF
full during the game|disk|4096|$disk/rec.script|mid-game|rec.script: cannot write the recording (.*): it ends before update
size limit during the game|limit|4096|$e2e_tmp/rec.script|mid-game|rec.script: cannot write the recording (File too large): it ends before update
full at the start|disk|0|$disk/rec.script|1|rec.script: cannot write the recording
/dev/full|disk|0|/dev/full|1|/dev/full: cannot write the recording (not a regular file)
EOF

# vexhold-replay's files under the limit: told, status 1, never killed.
status=0
bash -c 'ulimit -f 1; exec "$@"' sh ./vexhold-replay "$play" --log "$e2e_tmp/big.log" \
    >/dev/null 2>"$e2e_tmp/replay.err" || status=$?
if [ "$status" -ne 1 ] || ! grep -q "big.log: cannot write (File too large)" "$e2e_tmp/replay.err"; then
    echo "FAIL vexhold-replay --log under a size limit: status $status" >&2
    cat "$e2e_tmp/replay.err" >&2
    failures=$((failures + 1))
else
    pass "vexhold-replay --log under a size limit: status 1, $(cat "$e2e_tmp/replay.err")"
fi
[ "$failures" -eq 0 ]
