#!/bin/sh
# The replay tool's command line: a malformed script is refused before
# anything runs (a message naming the line, status 2, no output, no log),
# --limit stops right after the last update it allows, even mid-scene, and
# output that cannot be written fails the replay with a message.
# usage: cli_test.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
cd "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

printf '0 -\n# fine so far\n120 SPACE\n130 JUMP\n' > "$work/bad.script"
./vexhold-replay "$work/bad.script" --log "$work/log" > "$work/out" 2> "$work/err"
status=$?
[ "$status" -eq 2 ] || { echo "malformed: status $status, wanted 2"; fail=1; }
grep -q "line 4: unknown key 'JUMP'" "$work/err" || { echo "malformed: message:"; cat "$work/err"; fail=1; }
[ ! -s "$work/out" ] || { echo "malformed: the game ran"; fail=1; }
[ ! -e "$work/log" ] || { echo "malformed: a log was written"; fail=1; }

printf '0 -\n' > "$work/idle.script"
./vexhold-replay "$work/idle.script" --log "$work/log" --limit 50 > "$work/out" 2> "$work/err"
status=$?
printf '0 scene splash\n50 end limit\n' > "$work/want"
[ "$status" -eq 0 ] || { echo "limit: status $status"; fail=1; }
diff -u "$work/want" "$work/log" || fail=1

./vexhold-replay "$work/idle.script" --limit 0 > /dev/null 2>&1
[ $? -eq 2 ] || { echo "--limit 0 accepted"; fail=1; }

# Outputs that cannot be written: refused up front (2) where the name tells,
# else found when written (1). Each case: status, words of the message, args.
printf '0 -\n3 snap\n' > "$work/snap.script"
while IFS='|' read -r want words args; do
    # $args holds several words: split on purpose.
    # shellcheck disable=SC2086
    ./vexhold-replay "$work/snap.script" --limit 10 $args > "$work/out" 2> "$work/err"
    status=$?
    [ "$status" -eq "$want" ] || { echo "$args: status $status, wanted $want"; fail=1; }
    grep -q "$words" "$work/err" || { echo "$args: message:"; cat "$work/err"; fail=1; }
done <<EOF
2|/nonexistent: cannot write frames there|--frames /nonexistent
2|$work/no/log: cannot write|--log $work/no/log
1|/dev/full: cannot write (No space left on device)|--log /dev/full
1|/dev/full: cannot write (No space left on device)|--frame-sums /dev/full
EOF
./vexhold-replay "$work/snap.script" --limit 10 --frames "$work" > "$work/out" 2> "$work/err"
[ $? -eq 0 ] && [ -s "$work/3.bmp" ] || { echo "--frames: no 3.bmp"; cat "$work/err"; fail=1; }
# The trace itself (the route writes tick lines) into a full disk.
./vexhold-replay "$here/route_all_items.script" --limit 300 > /dev/full 2> "$work/err"
status=$?
[ "$status" -eq 1 ] && grep -q "standard output: cannot write" "$work/err" ||
    { echo "trace into /dev/full: status $status"; cat "$work/err"; fail=1; }

[ "$fail" -eq 0 ] && echo "ok   replay command line"
exit $fail
