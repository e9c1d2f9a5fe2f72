#!/bin/sh
# Makes a contact sheet of the generated art: every tile scaled up and
# labelled with its id, the player frames, the vignette cells, the item and
# the font picture.
#
#   contact_sheet.sh BMP_DIR OUTPUT_PNG
#
# Needs ImageMagick (convert, montage). Labels use DejaVu Sans when present.
set -eu
bmp=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
font_args=""
[ -f "$font" ] && font_args="-font $font"
sheet_style="-background #c8c8c8 -fill #202020 -pointsize 13"

# crop SOURCE W H X Y SCALE OUT
crop() {
    convert "$1" -crop "$2x$3+$4+$5" +repage -scale "$6%" "$7"
}


tiles=""
for id in $(seq 1 37); do
    x=$(( (id - 1) % 7 * 13 )); y=$(( (id - 1) / 7 * 13 ))
    f=$(printf '%s/tile%02d.png' "$work" "$id")
    crop "$bmp/leveltiles.bmp" 13 13 $x $y 600 "$f"
    tiles="$tiles -label id_$id $f"
done
# shellcheck disable=SC2086
montage $tiles -tile 7x -geometry +8+4 $sheet_style $font_args "$work/tiles.png"

frames=""
for facing in 0 1; do
    for frame in 0 1 2 3 4 5 6 7; do
        f="$work/player$facing$frame.png"
        crop "$bmp/playersprite.bmp" 5 8 $((frame * 5)) $((facing * 8)) 1000 "$f"
        [ "$facing" = 0 ] && side=right || side=left
        frames="$frames -label ${frame}_$side $f"
    done
done
# shellcheck disable=SC2086
montage $frames -tile 8x -geometry +8+4 $sheet_style $font_args "$work/player.png"

cells=""
for k in $(seq 0 16); do
    f=$(printf '%s/cell%02d.png' "$work" "$k")
    crop "$bmp/vignettes.bmp" 11 14 $((k * 11)) 0 700 "$f"
    cells="$cells -label x_$((k * 11)) $f"
done
crop "$bmp/box.bmp" 3 3 0 0 2000 "$work/item.png"
cells="$cells -label item $work/item.png"
# shellcheck disable=SC2086
montage $cells -tile 9x -geometry +8+4 $sheet_style $font_args "$work/vignettes.png"

convert "$bmp/font.pcx" -scale 300% "$work/font.png"

# title TEXT OUT: a heading line for a section
title() {
    convert -background '#c8c8c8' -fill '#202020' -pointsize 18 $font_args label:"$1" "$2"
}
title "Level tiles, by id" "$work/t1.png"
title "Player frames (frame, facing)" "$work/t2.png"
title "Vignette cells (by sheet x) and the item" "$work/t3.png"
title "Font (glyphs from space to ~, in their boxes)" "$work/t4.png"
convert -background '#c8c8c8' \
    "$work/t1.png" "$work/tiles.png" "$work/t2.png" "$work/player.png" \
    "$work/t3.png" "$work/vignettes.png" "$work/t4.png" "$work/font.png" \
    -gravity northwest -splice 0x10 -append -bordercolor '#c8c8c8' -border 10 "$out"
echo "wrote $out"
