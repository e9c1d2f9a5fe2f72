#!/bin/bash
# Compressed BMPs in place of a picture: the game's pictures never are, and
# Allegro's RLE reader follows a delta out of the picture (a crash). Each is
# refused before the loader sees it, by the game and by vexhold-replay
# alike: one line naming the file, status 1.
# usage: compressed_pictures_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")/../e2e" && pwd)
. "$here/lib.sh"
build=$(cd "${1:?usage: compressed_pictures_test.sh BUILD_DIR}" && pwd)
cd "$build"

start_display
home=$(make_home file)
printf '0 OTHER\n1 -\n3 ESC\n' >"$e2e_tmp/leave.script"

# bmp BITS COMPRESSION HEX: a 4x4 picture with a full palette and HEX as
# its pixel data.
bmp()
{
    python3 -c '
import struct, sys
bits, compression, data = int(sys.argv[1]), int(sys.argv[2]), bytes.fromhex(sys.argv[3])
palette = bytes(4 << bits)
offset = 14 + 40 + len(palette)
info = struct.pack("<IiiHHIIiiII", 40, 4, 4, 1, bits, compression, len(data), 2835, 2835, 1 << bits, 0)
head = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
sys.stdout.buffer.write(head + info + palette + data)
' "$@"
}

# one_clear_line FILE: the message naming the picture, and no other of the
# game's own (the sound library may have its say on a machine without a card).
one_clear_line()
{
    [ "$(grep -c '^vexhold' "$1")" -eq 1 ] &&
        grep -q '^vexhold: bmp/box.bmp: not a picture Allegro can read (compressed BMP' "$1"
}

data=$e2e_tmp/data
failures=0
# name | bits | compression | pixel data
while IFS='|' read -r name bits compression pixels; do
    rm -rf "$data"
    mkdir "$data"
    cp -r bmp xm "$data/"
    bmp "$bits" "$compression" "$pixels" >"$data/bmp/box.bmp"

    replay_status=0
    (cd "$data" && timeout -k 5 60 "$build/vexhold-replay" "$e2e_tmp/leave.script") \
        >/dev/null 2>"$e2e_tmp/replay.err" || replay_status=$?
    start_game "$home" -- --window --data "$data"
    wait_for_exit 60
    if [ "$replay_status" -ne 1 ] || ! one_clear_line "$e2e_tmp/replay.err" ||
       [ "$game_status" -ne 1 ] || ! one_clear_line "$e2e_tmp/stderr"; then
        echo "FAIL $name: vexhold-replay status $replay_status, the game's $game_status" >&2
        cat "$e2e_tmp/replay.err" "$e2e_tmp/stderr" >&2
        failures=$((failures + 1))
    else
        pass "$name: status 1 from both, $(cat "$e2e_tmp/stderr")"
    fi
done <<EOF
RLE8, a delta 240 rows up|8|1|000200F005AA0001
RLE8, a run longer than a row|8|1|10AA00000001
RLE8, literal pixels longer than a row|8|1|0010000102030405060708090A0B0C0D0E0F00000001
RLE4, a delta 240 rows up|4|2|000200F005AA0001
RLE4, a run longer than a row|4|2|20AA00000001
RLE8, whole and sound|8|1|04010000040200000403000004040001
EOF
[ "$failures" -eq 0 ]
