#!/bin/sh
# The replay tool's command line: a malformed script is refused before
# anything runs (a message naming the line, status 2, no output, no log),
# --limit stops right after the last update it allows, even mid-scene, a
# script without an end line stops at a default limit, output that cannot
# be written fails the replay with a message, and hostile names and lines
# are told on one line, escaped and cut.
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
# Under a regular file nothing can be made or written, not even by root.
: > "$work/file"
while IFS='|' read -r want words args; do
    # $args holds several words: split on purpose.
    # shellcheck disable=SC2086
    ./vexhold-replay "$work/snap.script" --limit 10 $args > "$work/out" 2> "$work/err"
    status=$?
    [ "$status" -eq "$want" ] || { echo "$args: status $status, wanted $want"; fail=1; }
    grep -q "$words" "$work/err" || { echo "$args: message:"; cat "$work/err"; fail=1; }
done <<EOF
2|$work/file/x: cannot write frames there|--frames $work/file/x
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

# Without --limit a script with no end line stops after ten minutes of game
# time, as --help says; an end line further on is still reached.
./vexhold-replay "$work/idle.script" --log "$work/log" > /dev/null 2> "$work/err"
status=$?
[ "$status" -eq 0 ] && [ "$(tail -n 1 "$work/log")" = "36000 end limit" ] ||
    { echo "default limit: status $status, log ends $(tail -n 1 "$work/log")"; cat "$work/err"; fail=1; }
./vexhold-replay --help > "$work/out" 2> "$work/err"
[ $? -eq 0 ] && grep -q 'at most 36000' "$work/out" ||
    { echo "--help does not tell the default limit:"; cat "$work/out" "$work/err"; fail=1; }
printf '0 -\n36010 end\n' > "$work/long.script"
./vexhold-replay "$work/long.script" --log "$work/log" > /dev/null 2> "$work/err"
[ "$(tail -n 1 "$work/log")" = "36010 end recording" ] ||
    { echo "an end line past the default limit: log ends $(tail -n 1 "$work/log")"; fail=1; }

# Hostile names and lines: each refusal is one line (the usage may follow),
# status 2, control characters escaped, the quoted excerpt cut.
# hostile WORDS ARG...: the line must hold WORDS.
usage=$(./vexhold-replay --help | head -n 1)
hostile()
{
    words=$1
    shift
    ./vexhold-replay "$@" > /dev/null 2> "$work/err"
    status=$?
    first=$(head -n 1 "$work/err")
    rest=$(tail -n +2 "$work/err")
    if [ "$status" -ne 2 ] || [ "${first#vexhold-replay: }" = "$first" ] ||
        ! printf '%s\n' "$first" | grep -qF -- "$words" ||
        { [ -n "$rest" ] && [ "$rest" != "$usage" ]; } ||
        LC_ALL=C grep -q '[[:cntrl:]]' "$work/err" ||
        [ "$(LC_ALL=C awk '{ if (length > n) n = length } END { print n + 0 }' "$work/err")" -gt 1000 ]
    then
        printf "hostile case '%s': status %s, stderr:\n" "$words" "$status"
        head -c 1500 "$work/err" | od -c | head -n 30
        fail=1
    fi
}
esc=$(printf '\033')
sevens=$(printf '%0197d' 0 | tr 0 7)
printf '0 LEFT\n1 %s[2J\n' "$esc" > "$work/clear.script"
head -c 10485760 /dev/zero | tr '\0' 7 > "$work/huge.script"
hostile '\x1b]0;owned\x07.script: cannot read it' "$work/$esc]0;owned$(printf '\007').script"
hostile "line 2: unknown key '\\x1b[2J'" "$work/clear.script"
hostile "line 1: '$sevens...' is not an update number" "$work/huge.script"
hostile 'x\nvexhold-replay: fake line/log: cannot write' \
    "$work/snap.script" --log "$work/$(printf 'x\nvexhold-replay: fake line')/log"
hostile 'nnnnnnnnnn...: cannot write frames there' \
    "$work/snap.script" --frames "$work/file/$(printf '%0300d' 0 | tr 0 n)"
hostile "unexpected argument '--x\\x1b[2J'" "$work/clear.script" "--x$esc[2J"

[ "$fail" -eq 0 ] && echo "ok   replay command line"
exit $fail
