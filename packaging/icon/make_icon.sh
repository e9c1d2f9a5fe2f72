#!/bin/sh
# Draws the launcher icon vexhold-48.png (48x48) from vexhold-icon.txt, each
# character a 3x3 square. Run it after changing the picture and commit the
# PNG: the build installs the committed file and needs no ImageMagick.
set -eu
cd "$(dirname "$0")"

# The picture as "x y colour" lines, transparent pixels left out.
pixels()
{
    awk '/^#/ { next }
         /^--$/ { body = 1; next }
         !body && / = / { colour[$1] = $3; next }
         body { for (x = 1; x <= length($0); x++) {
                    c = colour[substr($0, x, 1)]
                    if (c == "") { print "unknown character in row " y + 1 > "/dev/stderr"; exit 1 }
                    if (c != "transparent") print x - 1, y, c
                }
                if (length($0) != 16) { print "row " y + 1 " is not 16 wide" > "/dev/stderr"; exit 1 }
                y++ }
         END { if (body && y != 16) { print "the picture has " y " rows, not 16" > "/dev/stderr"; exit 1 } }' \
        vexhold-icon.txt
}

# ImageMagick's own text format: one "x,y: (r,g,b,a)" line a pixel.
{
    echo "# ImageMagick pixel enumeration: 16,16,255,srgba"
    pixels | awk 'function hex(s) { return index("0123456789abcdef", substr(s, 1, 1)) * 16 + index("0123456789abcdef", substr(s, 2, 1)) - 17 }
                   { seen[$1 "," $2] = 1
                     printf "%d,%d: (%d,%d,%d,255)\n", $1, $2, hex(substr($3, 2, 2)), hex(substr($3, 4, 2)), hex(substr($3, 6, 2)) }
                   END { for (y = 0; y < 16; y++) for (x = 0; x < 16; x++)
                             if (!((x "," y) in seen)) printf "%d,%d: (0,0,0,0)\n", x, y }'
} >"${TMPDIR:-/tmp}/vexhold-icon.$$.txt"
convert "${TMPDIR:-/tmp}/vexhold-icon.$$.txt" -scale 300% -strip png32:vexhold-48.png
rm -f "${TMPDIR:-/tmp}/vexhold-icon.$$.txt"
