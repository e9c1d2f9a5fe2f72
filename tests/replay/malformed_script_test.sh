#!/bin/sh
# A malformed script is refused before anything runs: a message naming the
# line, exit status 2, no output and no log written.
# usage: malformed_script_test.sh BUILD_DIR
set -u
cd "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '0 -\n# fine so far\n120 SPACE\n130 JUMP\n' > "$work/bad.script"
./vexhold-replay "$work/bad.script" --log "$work/log" > "$work/out" 2> "$work/err"
status=$?
fail=0
[ "$status" -eq 2 ] || { echo "status $status, wanted 2"; fail=1; }
grep -q "line 4: unknown key 'JUMP'" "$work/err" || { echo "message:"; cat "$work/err"; fail=1; }
[ ! -s "$work/out" ] || { echo "the game ran:"; head "$work/out"; fail=1; }
[ ! -e "$work/log" ] || { echo "a log was written"; fail=1; }
[ "$fail" -eq 0 ] && echo "ok   malformed script refused"
exit $fail
