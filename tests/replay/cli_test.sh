#!/bin/sh
# The replay tool's command line: a malformed script is refused before
# anything runs (a message naming the line, status 2, no output, no log), and
# --limit stops right after the last update it allows, even mid-scene.
# usage: cli_test.sh BUILD_DIR
set -u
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

[ "$fail" -eq 0 ] && echo "ok   replay command line"
exit $fail
