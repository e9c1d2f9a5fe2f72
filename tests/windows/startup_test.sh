#!/bin/sh
# The Windows replay tool under Wine fails as the native one does: for each
# missing or unusable file, the same message, byte for byte (no CR LF), and
# the same exit status.
# usage: startup_test.sh NATIVE_BUILD WINDOWS_BUILD
set -u
native=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Each case: its name, the change to a fresh copy of the game's files, and
# the script to play (relative, so both name it alike).
while IFS='|' read -r name change script; do
    rm -rf "$work/game"
    mkdir -p "$work/game"
    cp -r "$windows/bmp" "$windows/xm" "$work/game/"
    printf '0 OTHER\n1 -\n3 ESC\n' > "$work/game/leave.script"
    (cd "$work/game" && sh -c "$change")
    for build in native windows; do
        eval "dir=\$$build"
        # $script is one word or none: split on purpose.
        # shellcheck disable=SC2086
        (cd "$work/game" && timeout 60 "$dir/vexhold-replay" $script \
            > "$work/$build.out" 2> "$work/$build.err")
        echo $? > "$work/$build.status"
    done
    if ! cmp -s "$work/native.err" "$work/windows.err" ||
       ! cmp -s "$work/native.status" "$work/windows.status" ||
       ! cmp -s "$work/native.out" "$work/windows.out"; then
        echo "FAIL $name: native status $(cat "$work/native.status"), stderr:"
        cat "$work/native.err"
        echo "  Windows status $(cat "$work/windows.status"), stderr:"
        od -c "$work/windows.err" | head -8
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
done <<CASES
font missing|rm bmp/font.pcx|leave.script
tiles missing|rm bmp/leveltiles.bmp|leave.script
picture truncated|head -c 20 bmp/vignettes.bmp > v; mv v bmp/vignettes.bmp|leave.script
picture of 200 MB|truncate -s 200M bmp/leveltiles.bmp|leave.script
module missing|rm xm/c2.xm|leave.script
script missing|true|absent.script
script a folder|mkdir folder.script|folder.script
no script|true|
CASES

[ "$failures" -eq 0 ]
