#!/bin/sh
# Plays tests/replay/NAME.script through vexhold-replay and compares its log
# and standard output with the recorded ones in tests/replay/expected/, and,
# for a script with snap lines, its frames with the recorded block checksums
# (NAME.frames: a line per frame, the update and a checksum per 200x200 block,
# row by row).
# usage: run_case.sh BUILD_DIR NAME [--record]
# --record writes the expected files instead (check the diff before committing).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
name=$2
script=$here/$name.script
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

kinds="log out"
sums=""
if grep -q '^[0-9]* snap' "$script"; then
    kinds="$kinds frames"
    sums="--frame-sums $out/$name.frames"
fi

cd "$build"
# $sums is empty or an option and its file: split on purpose.
# shellcheck disable=SC2086
./vexhold-replay "$script" --log "$out/$name.log" $sums > "$out/$name.out"

if [ "${3:-}" = "--record" ]; then
    mkdir -p "$here/expected"
    for kind in $kinds; do
        cp "$out/$name.$kind" "$here/expected/"
    done
    exit 0
fi

# Names each frame that differs, what the script says it shows, and the
# blocks where it differs.
frame_differences()
{
    paste -d '|' "$1" "$2" | awk -F '|' -v script="$script" '
        BEGIN {
            while ((getline line < script) > 0)
                if (line ~ /^[0-9]+ snap/) {
                    split(line, w, " ")
                    what[w[1]] = line ~ /#/ ? substr(line, index(line, "#") + 2) : ""
                }
        }
        $1 != $2 {
            split($1, want, " "); split($2, got, " ")
            if (want[1] != got[1]) {
                print "frame after update " want[1] ": missing (got " got[1] ")"; next
            }
            where = ""
            for (i = 2; i <= 13; i++)
                if (want[i] != got[i])
                    where = where sprintf(" x %d-%d y %d-%d;", (i - 2) % 4 * 200,
                                          (i - 2) % 4 * 200 + 199, int((i - 2) / 4) * 200,
                                          int((i - 2) / 4) * 200 + 199)
            print "frame after update " want[1] " (" what[want[1]] ") differs in" where
        }'
}

status=0
for kind in $kinds; do
    [ "$kind" = frames ] || continue
    if [ "$(wc -l < "$here/expected/$name.frames")" -ne "$(wc -l < "$out/$name.frames")" ]; then
        echo "$name: $(wc -l < "$out/$name.frames") frames kept, recorded $(wc -l < "$here/expected/$name.frames")"
        status=1
    fi
    frame_differences "$here/expected/$name.frames" "$out/$name.frames" > "$out/diff"
    if [ -s "$out/diff" ]; then
        echo "$name: frames differ from the recorded ones (see them: vexhold-replay $script --frames DIR):"
        head -20 "$out/diff"
        status=1
    fi
done
for kind in log out; do
    if ! diff -u "$here/expected/$name.$kind" "$out/$name.$kind" > "$out/diff"; then
        echo "$name.$kind differs from the recorded one:"
        head -40 "$out/diff"
        status=1
    fi
done
exit $status
