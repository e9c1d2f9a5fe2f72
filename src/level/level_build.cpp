// Builds the layers and grids from the map, once, at start-up.
#include "level/level_build.h"

#include "level/tile_classes.h"
#include "shell/resources.h"

level_grid<std::int32_t> collision_grid{};
level_grid<std::uint8_t> hazard_grid{};

namespace {

const int open_sky_tile = 1;

} // namespace

void draw_tile(BITMAP *destination, int id, int x, int y, bool masked)
{
    int sheet_x = (id - 1) % 7 * tile_size;
    int sheet_y = (id - 1) / 7 * tile_size;
    if (masked)
        masked_blit(tile_sheet, destination, sheet_x, sheet_y, x, y, tile_size, tile_size);
    else
        blit(tile_sheet, destination, sheet_x, sheet_y, x, y, tile_size, tile_size);
}

void build_level()
{
    // The strip right of and below the last cells belongs to no cell.
    clear_to_color(level_layer, colour_black);
    for (int c = 0; c < level_columns; ++c) {
        for (int r = 0; r < level_rows; ++r) {
            int id = level_map[r][c];
            int x = c * tile_size, y = r * tile_size;
            tile_class kind = class_of(id);
            switch (kind) {
            case tile_class::cover:
                draw_tile(level_layer, id, x, y, false);
                draw_tile(overlay_layer, id, x, y, false);
                break;
            case tile_class::hazard:
                draw_tile(overlay_layer, id, x, y, true);
                // Spikes stand in front of whatever lies above them; row 0
                // has nothing above, so open sky goes behind.
                draw_tile(level_layer, r > 0 ? level_map[r - 1][c] : open_sky_tile, x, y, false);
                break;
            case tile_class::decoration:
                draw_tile(overlay_layer, id, x, y, true);
                draw_tile(level_layer, open_sky_tile, x, y, false);
                break;
            default:
                draw_tile(level_layer, id, x, y, false);
                break;
            }
            collision_grid[r][c] = kind == tile_class::solid      ? cell_solid
                                   : kind == tile_class::platform ? cell_platform
                                                                  : cell_free;
            hazard_grid[r][c] = kind == tile_class::hazard;
        }
    }
}
