#!/bin/sh
# vexhold-windows.zip as a player gets it: unpacked anywhere, its programs
# need no DLL but Windows' own, the replay tool plays a recording from its
# own folder with nothing but the zip's files, and its text has Windows'
# line ends.
# usage: zip_test.sh WINDOWS_BUILD REPLAY_DIR
set -u
build=$(cd "$1" && pwd)
replay=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

cd "$work"
unzip -q "$build/vexhold-windows.zip" || { echo "cannot unpack the zip"; exit 1; }
for file in vexhold.exe vexhold-replay.exe how-to-play.txt bmp/font.pcx bmp/leveltiles.bmp xm/d.xm; do
    [ -s "vexhold-windows/$file" ] || { echo "the zip lacks $file"; fail=1; }
done
unpacked=$(find vexhold-windows -type f | wc -l)
built=$(ls "$build"/bmp/* "$build"/xm/* | wc -l)
[ "$unpacked" -eq $((built + 3)) ] || { echo "the zip holds $unpacked files"; fail=1; }
lines=$(wc -l < vexhold-windows/how-to-play.txt)
[ "$(grep -c "$(printf '\r')$" vexhold-windows/how-to-play.txt)" -eq "$lines" ] ||
    { echo "how-to-play.txt: not every line ends in CR LF"; fail=1; }

# Every DLL the programs import is one of Windows' own (the Wine prefix's
# system folder stands for Windows' list).
system=$build/wineprefix/drive_c/windows/system32
for program in vexhold-windows/*.exe; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ { print $3 }'); do
        [ -n "$(find "$system" -maxdepth 1 -iname "$dll")" ] ||
            { echo "$program needs $dll, which Windows does not have"; fail=1; }
    done
done

cd vexhold-windows
"$build/wine-run" vexhold-replay.exe "$replay/esc_from_run.script" --log "$work/log" > "$work/out"
status=$?
[ "$status" -eq 0 ] || { echo "the zip's program: status $status"; fail=1; }
cmp "$work/out" "$replay/expected/esc_from_run.out" &&
    cmp "$work/log" "$replay/expected/esc_from_run.log" || fail=1

[ "$fail" -eq 0 ] && echo "ok   vexhold-windows.zip"
exit $fail
