#!/bin/sh
# The generator as the build runs it: same sources give the same bytes, the
# files are what ImageMagick and the game's loaders expect, and a malformed
# source stops it with a message naming the file, before anything is written.
#
#   generator_test.sh GENERATOR SOURCE_DIR BUILT_BMP_DIR
set -u
generator=$1
sources=$2
built=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

files="leveltiles.bmp playersprite.bmp vignettes.bmp box.bmp font.pcx"

# Same sources, same bytes: two fresh runs and the build's own output agree.
"$generator" "$sources" "$work/a" || fail "first run exited with $?"
"$generator" "$sources" "$work/b" || fail "second run exited with $?"
for f in $files; do
    cmp -s "$work/a/bmp/$f" "$work/b/bmp/$f" || fail "$f differs between two runs"
    cmp -s "$work/a/bmp/$f" "$built/$f" || fail "$f differs from the build's copy"
done

# ImageMagick reads every file as the kind the game's loaders accept:
# uncompressed Windows 3 BMP, and an 8-bit palette PCX for the font.
check_identify() {
    got=$(identify -format '%m %wx%h %r\n' "$work/a/bmp/$1" 2>&1 | head -n 1)
    case "$got" in
        "$2"*) ;;
        *) fail "identify $1: got '$got', expected '$2...'" ;;
    esac
}
check_identify leveltiles.bmp "BMP3 91x78 DirectClass"
check_identify playersprite.bmp "BMP3 40x16 DirectClass"
check_identify vignettes.bmp "BMP3 187x14 DirectClass"
check_identify box.bmp "BMP3 8x8 DirectClass"
check_identify font.pcx "PCX "
file "$work/a/bmp/font.pcx" | grep -q "8-bit colour" || fail "font.pcx is not a one-plane 8-bit PCX"

# Malformed sources: the run fails, names the file, and writes nothing.
refuses() {  # refuses WHAT FILE-NAMED PYTHON-EDIT
    rm -rf "$work/src" "$work/out"
    cp -r "$sources" "$work/src"
    python3 -c "$3" "$work/src" || { fail "$1: could not prepare the case"; return; }
    if "$generator" "$work/src" "$work/out" 2>"$work/err"; then
        fail "$1: accepted"
    elif ! grep -q "$2:[0-9]*:\? " "$work/err"; then
        fail "$1: message does not name $2: $(cat "$work/err")"
    fi
    [ -e "$work/out/bmp" ] && [ -n "$(ls "$work/out/bmp")" ] && fail "$1: wrote output"
    true
}
refuses "tile row one pixel short" "tiles.txt" '
import sys; p = sys.argv[1] + "/art/tiles.txt"; lines = open(p).read().split("\n")
i = lines.index("picture tile 20 13x13"); lines[i + 3] = lines[i + 3][:-1]
open(p, "w").write("\n".join(lines))'
refuses "unknown palette character" "vignettes.txt" '
import sys; p = sys.argv[1] + "/art/vignettes.txt"; lines = open(p).read().split("\n")
i = lines.index("picture cell 132 11x14"); lines[i + 5] = "?" + lines[i + 5][1:]
open(p, "w").write("\n".join(lines))'
refuses "missing glyph" "font.txt" '
import sys; p = sys.argv[1] + "/font/font.txt"; lines = open(p).read().split("\n")
i = lines.index("glyph Q"); del lines[i:i + 11]
open(p, "w").write("\n".join(lines))'
refuses "missing player frame" "player.txt" '
import sys; p = sys.argv[1] + "/art/player.txt"; t = open(p).read()
open(p, "w").write(t.replace("picture frame 7 5x8", "picture frame 8 5x8"))'
refuses "opaque tile using the mask colour" "tiles.txt" '
import sys; p = sys.argv[1] + "/art/tiles.txt"; lines = open(p).read().split("\n")
i = lines.index("picture tile 2 13x13"); lines[i + 1] = "." + lines[i + 1][1:]
open(p, "w").write("\n".join(lines))'

[ "$failures" -eq 0 ] && echo "generator: all checks passed"
[ "$failures" -eq 0 ]
