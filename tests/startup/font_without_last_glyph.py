# font_without_last_glyph.py FONT_PCX OUT_PCX: writes a copy of the game's
# 8-bit PCX font whose last glyph box is filled with the border colour (255),
# so that the font loader finds one glyph fewer.
import sys
data = open(sys.argv[1], 'rb').read()
head, pal = data[:128], data[-769:]
w = head[8] | head[9] << 8
h = (head[10] | head[11] << 8) + 1
line = head[66] | head[67] << 8
pix, pos = [], 128
while len(pix) < line * h:
    c = data[pos]; pos += 1
    if c >= 0xC0:
        pix += [data[pos]] * (c & 0x3F); pos += 1
    else:
        pix.append(c)
rows = [pix[y * line:(y + 1) * line] for y in range(h)]
b = lambda x, y: x < line and y < h and rows[y][x] == 255
corners = [(x, y) for y in range(h - 1) for x in range(line - 1)
           if b(x, y) and b(x + 1, y) and b(x, y + 1) and not b(x + 1, y + 1)]
# The last glyph's box filled with its border colour: one glyph fewer.
x0, y0 = corners[-1]
x = x0 + 1
while not b(x, y0 + 1):
    y = y0 + 1
    while not b(x, y):
        rows[y][x] = 255
        y += 1
    x += 1
out = bytearray(head)
for r in rows:
    i = 0
    while i < line:
        n = 1
        while i + n < line and r[i + n] == r[i] and n < 63:
            n += 1
        if n > 1 or r[i] >= 0xC0:
            out += bytes([0xC0 | n, r[i]])
        else:
            out.append(r[i])
        i += n
open(sys.argv[2], 'wb').write(bytes(out) + pal)
