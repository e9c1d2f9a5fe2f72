#include "sheets.hpp"

#include "art_error.hpp"

#include <algorithm>

namespace {

constexpr int glyphs_per_row = 16;
constexpr int background_index = 0;
constexpr int ink_index = 1;
constexpr int border_index = 255;

// Interior width of a glyph's box: its ink plus one clear column, because the
// library advances by exactly the box width.
int box_width(const glyph& g)
{
    return g.width + 1;
}

int row_width(const font_source& font, size_t first)
{
    int width = 1;
    size_t last = std::min(first + glyphs_per_row, font.glyphs.size());
    for (size_t k = first; k < last; ++k)
        width += box_width(font.glyphs[k]) + 1;
    return width;
}

}  // namespace

// Boxes in one row share their vertical borders. Rows are kept apart by one
// background line, so a row narrower than the one above cannot make the
// loader see an extra box corner (that would shift every later character).
BITMAP* build_font_picture(const font_source& font)
{
    int rows = static_cast<int>((font.glyphs.size() + glyphs_per_row - 1) / glyphs_per_row);
    int width = 0;
    for (size_t first = 0; first < font.glyphs.size(); first += glyphs_per_row)
        width = std::max(width, row_width(font, first));
    int row_pitch = font.height + 3;
    BITMAP* sheet = create_bitmap_ex(8, width, rows * row_pitch - 1);
    if (!sheet)
        throw art_error("out of memory for the font picture");
    clear_to_color(sheet, background_index);

    for (int row = 0; row < rows; ++row) {
        int top = row * row_pitch;
        int x = 0;
        size_t first = static_cast<size_t>(row) * glyphs_per_row;
        size_t last = std::min(first + glyphs_per_row, font.glyphs.size());
        for (size_t k = first; k < last; ++k) {
            const glyph& g = font.glyphs[k];
            int w = box_width(g);
            rect(sheet, x, top, x + w + 1, top + font.height + 1, border_index);
            for (int y = 0; y < font.height; ++y)
                for (int gx = 0; gx < g.width; ++gx)
                    if (g.rows[y][gx] == '#')
                        putpixel(sheet, x + 1 + gx, top + 1 + y, ink_index);
            x += w + 1;
        }
    }
    return sheet;
}

void font_palette(PALETTE palette)
{
    for (int i = 0; i < PAL_SIZE; ++i)
        palette[i] = RGB{0, 0, 0, 0};
    palette[ink_index] = RGB{63, 63, 63, 0};
    palette[border_index] = RGB{63, 63, 0, 0};
}
