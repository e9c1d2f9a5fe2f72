#!/bin/sh
# Plays tests/replay/NAME.script through vexhold-replay and compares its log
# and standard output with the recorded ones in tests/replay/expected/.
# usage: run_case.sh BUILD_DIR NAME [--record]
# --record writes the expected files instead (check the diff before committing).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
name=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cd "$build"
./vexhold-replay "$here/$name.script" --log "$out/$name.log" > "$out/$name.out"

if [ "${3:-}" = "--record" ]; then
    mkdir -p "$here/expected"
    cp "$out/$name.log" "$out/$name.out" "$here/expected/"
    exit 0
fi
status=0
for kind in log out; do
    if ! diff -u "$here/expected/$name.$kind" "$out/$name.$kind" > "$out/diff"; then
        echo "$name.$kind differs from the recorded one:"
        head -40 "$out/diff"
        status=1
    fi
done
exit $status
