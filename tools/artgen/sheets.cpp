/*
 * Lays parsed pictures out at fixed places on the 32-bit sheets the game loads. The builders work
 * in the same order: find_picture fetches the pictures and checks their sizes, require_opaque
 * refuses the mask colour where it applies, and only then does new_sheet allocate. A bad source
 * therefore throws while there is no bitmap to release. The caller owns the returned bitmap and
 * destroys it once save_picture has written it.
 */
#include "sheets.hpp"

#include "art_error.hpp"

#include <algorithm>

namespace {

// Copies a text picture into a 32-bit bitmap, optionally mirrored left to right.
void draw_picture(BITMAP* target, const picture& p, int left, int top, bool mirrored = false)
{
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // Mirroring turns the column read, not the one written: at width 5, target x 0 takes
            // source x 4.
            const rgb& c = p.at(mirrored ? p.width - 1 - x : x, y);
            putpixel(target, left + x, top + y, makecol_depth(32, c.r, c.g, c.b));
        }
}

BITMAP* new_sheet(int width, int height)
{
    BITMAP* sheet = create_bitmap_ex(32, width, height);
    if (!sheet)
        throw art_error("out of memory for a " + std::to_string(width) + "x" +
                        std::to_string(height) + " picture");
    // A new bitmap has undefined contents; the fill gives the mask colour to every place no
    // picture covers.
    clear_to_color(sheet, makecol_depth(32, mask_rgb.r, mask_rgb.g, mask_rgb.b));
    return sheet;
}

void require_opaque(const art_source& source, const picture& p, const std::string& why)
{
    if (p.uses_mask())
        throw source_error(source.file, p.line,
                           "picture '" + p.name + "' " + why + ", so it must not use the mask colour");
}

}  // namespace

BITMAP* build_tile_sheet(const art_source& tiles)
{
    // Indexed by tile id, so slot 0 stays null. The pointers lead into tiles, which outlives them
    // here.
    std::array<const picture*, tile_count + 1> by_id{};
    for (int id = 1; id <= tile_count; ++id) {
        by_id[id] = &find_picture(tiles, "tile " + std::to_string(id), tile_size, tile_size);
        if (!tile_is_masked(id))
            require_opaque(tiles, *by_id[id], "is drawn opaque");
    }
    // Rounds up: (37 + 6) / 7 = 6 rows, with two tiles in the last.
    int rows = (tile_count + tiles_per_row - 1) / tiles_per_row;
    BITMAP* sheet = new_sheet(tiles_per_row * tile_size, rows * tile_size);
    // Ids start at 1, hence id - 1: tile 8 goes to x 0, y 13.
    for (int id = 1; id <= tile_count; ++id)
        draw_picture(sheet, *by_id[id], ((id - 1) % tiles_per_row) * tile_size,
                     ((id - 1) / tiles_per_row) * tile_size);
    return sheet;
}

BITMAP* build_player_sheet(const art_source& player)
{
    std::array<const picture*, player_frame_count> frames{};
    for (int f = 0; f < player_frame_count; ++f)
        frames[f] = &find_picture(player, "frame " + std::to_string(f), player_frame_width,
                                  player_frame_height);
    BITMAP* sheet = new_sheet(player_frame_count * player_frame_width, 2 * player_frame_height);
    // Row 0 faces right as drawn; row 1 faces left, the exact mirror.
    for (int f = 0; f < player_frame_count; ++f) {
        draw_picture(sheet, *frames[f], f * player_frame_width, 0);
        draw_picture(sheet, *frames[f], f * player_frame_width, player_frame_height, true);
    }
    return sheet;
}

BITMAP* build_vignette_sheet(const art_source& vignettes)
{
    // Cells are named by their sheet x, the way the ending scripts refer to them.
    std::array<const picture*, vignette_cell_count> cells{};
    // The last cell, k = 16, is looked up as 'cell 176' and drawn at x 176.
    for (int k = 0; k < vignette_cell_count; ++k)
        cells[k] = &find_picture(vignettes, "cell " + std::to_string(k * vignette_cell_width),
                                 vignette_cell_width, vignette_cell_height);
    BITMAP* sheet = new_sheet(vignette_cell_count * vignette_cell_width, vignette_cell_height);
    for (int k = 0; k < vignette_cell_count; ++k)
        draw_picture(sheet, *cells[k], k * vignette_cell_width, 0);
    return sheet;
}

BITMAP* build_box_picture(const art_source& box)
{
    const picture& item = find_picture(box, "item", item_size, item_size);
    require_opaque(box, item, "is drawn opaque");
    // The 3x3 item takes the top left corner; the rest of the 8x8 picture keeps the mask colour.
    BITMAP* sheet = new_sheet(box_picture_size, box_picture_size);
    draw_picture(sheet, item, 0, 0);
    return sheet;
}

void save_picture(BITMAP* bitmap, const std::string& path, const RGB* palette)
{
    if (save_bitmap(path.c_str(), bitmap, palette) != 0)
        throw art_error(path + ": cannot be written");
}
