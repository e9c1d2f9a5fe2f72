#!/bin/sh
# The icon generator as the build runs it: the built icons are the 16x16 source
# blown up pixel for pixel, colours and see-through kept, as ImageMagick reads
# them; a malformed source or size stops it with a message naming the line.
#
#   icongen_test.sh GENERATOR ICON_SOURCE BUILT_ICON_DIR
set -u
generator=$1
source=$2
built=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every built size is the 16x16 icon scaled up by whole pixels: ImageMagick's
# own pixel replication of the small one matches it exactly.
for size in 16 32 48 64 128 256; do
    icon="$built/vexhold-$size.png"
    got=$(identify -format '%m %wx%h' "$icon" 2>&1)
    [ "$got" = "PNG ${size}x$size" ] || { fail "vexhold-$size.png: $got"; continue; }
    convert "$built/vexhold-16.png" -scale "${size}x$size" "png32:$work/scaled.png"
    differing=$(compare -metric AE "$work/scaled.png" "$icon" null: 2>&1)
    [ "$differing" = 0 ] || fail "vexhold-$size.png differs from the 16x16 scaled: $differing pixels"
done

# The Windows icon: every size Windows asks for up to the one given, each
# the same pixels as the PNG of that size, and no size above 256.
"$generator" "$source" 64 "$work/icon.ico" || fail "the Windows icon was refused"
got=$(identify -format '%m %wx%h\n' "$work/icon.ico" 2>&1 | tr '\n' ' ')
[ "$got" = "PNG 16x16 PNG 32x32 PNG 48x48 PNG 64x64 " ] || fail "vexhold.ico holds: $got"
[ "$(od -An -tx1 -N4 "$work/icon.ico")" = " 00 00 01 00" ] || fail "vexhold.ico: not an icon's header"
frame=0
for size in 16 32 48 64; do
    differing=$(compare -metric AE "$work/icon.ico[$frame]" "$built/vexhold-$size.png" null: 2>&1)
    [ "$differing" = 0 ] || fail "vexhold.ico's ${size}x$size differs from the PNG: $differing"
    frame=$((frame + 1))
done
"$generator" "$source" 512 "$work/big.ico" 2>"$work/err" && fail "an icon of 512 was written"
grep -q "256 pixels at most" "$work/err" || fail "icon of 512: $(cat "$work/err")"

# A small picture whose pixels are known: a corner pixel of each colour kind,
# so a swapped channel, a flipped axis or a lost alpha shows.
fixture="$work/fixture.txt"
{
    printf '# test picture\nr = #ff0000\ng = #00ff00\nb = #0000ff\n. = transparent\n--\n'
    printf 'rgg.............\n'
    i=1
    while [ $i -lt 15 ]; do printf '................\n'; i=$((i + 1)); done
    printf '...............b\n'
} >"$fixture"
"$generator" "$fixture" 32 "$work/fixture.png" || fail "the fixture was refused"
pixel() { convert "$work/fixture.png" -format "%[pixel:p{$1}]" info: 2>&1; }
for case in "0,0 srgba(255,0,0,1)" "1,1 srgba(255,0,0,1)" "2,0 srgba(0,255,0,1)" \
            "5,1 srgba(0,255,0,1)" "6,0 srgba(0,0,0,0)" "31,31 srgba(0,0,255,1)" \
            "30,30 srgba(0,0,255,1)" "29,31 srgba(0,0,0,0)"; do
    at=${case% *}
    want=${case#* }
    got=$(pixel "$at")
    [ "$got" = "$want" ] || fail "fixture at $at: $got, expected $want"
done

# Refusals: the status and a message naming where.
refuses() {  # refuses WHAT EXPECTED-MESSAGE SIZE SED-EDIT
    sed "$4" "$fixture" >"$work/bad.txt"
    rm -f "$work/bad.png"
    if "$generator" "$work/bad.txt" "$3" "$work/bad.png" 2>"$work/err"; then
        fail "$1: accepted"
    elif ! grep -q "$2" "$work/err"; then
        fail "$1: message '$(cat "$work/err")' lacks '$2'"
    fi
    [ -e "$work/bad.png" ] && fail "$1: wrote a picture"
    true
}
refuses "row one short"     "bad.txt:7: row is 15 wide"     32 '7s/^rgg/rg/'
refuses "unknown character" "bad.txt:8: unknown character 'x'" 32 '8s/^./x/'
refuses "row missing"       "has 15 rows, not 16"            32 '8d'
refuses "row too many"      "bad.txt:23: the picture has more" 32 '$p'
refuses "bad colour"        "bad.txt:2: 'ff0000' is neither" 32 '2s/#//'
refuses "colour twice"      "bad.txt:4: 'r' is defined twice" 32 '4s/^b/r/'
refuses "rows in the legend" "bad.txt:6: expected 'c = #rrggbb'" 32 '/^--$/d'
refuses "no picture"        "no '--' line"                   32 '/^--$/,$d'
for size in 0 24 2048 16x abc; do
    refuses "size $size" "size '$size' is not a multiple of 16" "$size" 's/^//'
done

[ "$failures" -eq 0 ] && echo "ok: icon generator" && exit 0
exit 1
