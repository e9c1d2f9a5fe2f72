#!/bin/sh
# A damaged or cut recording is refused by vexhold-replay and by the game's
# --play alike, before anything starts (no display is needed to refuse it): a
# message naming the file and the line, status 2. An unwritable --record
# file is a start-up failure: a message, status 1.
# usage: damaged_recording_test.sh BUILD_DIR
set -u
cd "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# A recording as the game writes it.
cat >"$work/good.script" <<'EOF'
# vexhold 1.0.0 recording
# 0 scene splash
0 ticks 2
2 ticks 1
5 OTHER
# 6 music 2
# 6 scene menu
40 SPACE
41 -
# 82 scene play
90 RIGHT
120 ticks 17
137 ticks 1
200 ESC
202 -
230 end
EOF

# name | what replaces line 12 ("120 ticks 17") | the line blamed | the message
while IFS='|' read -r name line blamed want; do
    sed "12s/.*/$line/" "$work/good.script" >"$work/$name.script"
    for tool in replay play; do
        if [ $tool = replay ]; then
            ./vexhold-replay "$work/$name.script" >"$work/out" 2>"$work/err"
        else
            env -u DISPLAY ./vexhold --play "$work/$name.script" >"$work/out" 2>"$work/err"
        fi
        status=$?
        [ "$status" -eq 2 ] || { echo "$name ($tool): status $status, wanted 2"; fail=1; }
        grep -qF "$work/$name.script: line $blamed: $want" "$work/err" ||
            { echo "$name ($tool): message:"; cat "$work/err"; fail=1; }
        [ ! -s "$work/out" ] || { echo "$name ($tool): the game ran"; fail=1; }
    done
done <<'EOF'
cut in a key name|120 RIGH|12|unknown key 'RIGH'
cut after the number|120|12|a key list, 'snap', 'ticks N', 'idle N' or 'end' must follow
cut in a count|120 ticks|12|'ticks' needs one count of 1 or more
lines swapped|80 ticks 17|12|updates must come in ascending order
garbage|zz}{ 12 ticks|12|'zz}{' is not an update number
an end too early|120 end|13|nothing may follow the 'end' line
EOF

# A file that is not there.
for tool in replay play; do
    if [ $tool = replay ]; then
        ./vexhold-replay "$work/none.script" >/dev/null 2>"$work/err"
    else
        env -u DISPLAY ./vexhold --play "$work/none.script" >/dev/null 2>"$work/err"
    fi
    status=$?
    [ "$status" -eq 2 ] && grep -q "none.script: cannot read" "$work/err" ||
        { echo "missing file ($tool): status $status:"; cat "$work/err"; fail=1; }
done

# The good recording plays to its end line and stops there.
./vexhold-replay "$work/good.script" --log "$work/log" >/dev/null
status=$?
[ "$status" -eq 0 ] || { echo "good recording: status $status"; fail=1; }
[ "$(tail -n 1 "$work/log")" = "230 end recording" ] ||
    { echo "good recording: log ends with '$(tail -n 1 "$work/log")'"; fail=1; }

# Recording into a folder that is not there: told before any display is needed.
env -u DISPLAY ./vexhold --record "$work/no/such/folder.script" >/dev/null 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || { echo "unwritable --record: status $status, wanted 1"; fail=1; }
grep -q "folder.script: cannot write the recording (No such file or directory)" "$work/err" ||
    { echo "unwritable --record: message:"; cat "$work/err"; fail=1; }

[ "$fail" -eq 0 ] && echo "ok   damaged recordings"
exit $fail
