// The level build: grids from the map, and what each class puts in each layer.
#include <gtest/gtest.h>

#include "level/level_build.h"
#include "shell/resources.h"
#include "test_support.h"

namespace {

int count_cells(int value)
{
    int n = 0;
    for (const auto &row : collision_grid)
        for (int cell : row)
            n += cell == value;
    return n;
}

TEST(level, grid_counts)
{
    headless_setup();
    EXPECT_EQ(count_cells(cell_solid), 158);
    EXPECT_EQ(count_cells(cell_platform), 159);
    int hazards = 0;
    for (int r = 0; r < level_rows; ++r)
        for (int c = 0; c < level_columns; ++c)
            if (hazard_grid[r][c]) {
                ++hazards;
                EXPECT_EQ(r, 44) << "hazard at column " << c;
            }
    EXPECT_EQ(hazards, 14);
}

// Pixel probes into one cell: (1, 6) lies in the see-through left half of a
// masked fixture tile, (10, 6) in its drawn right half.
struct cell_case {
    const char *what;
    int column, row;
    int level_tile;     // tile expected in level_layer at both probes
    int overlay_tile;   // tile expected in overlay_layer's right half, 0: mask
    bool overlay_left_is_mask;
};

const cell_case cells[] = {
    {"open sky", 0, 0, 1, 0, true},
    {"scenery: exit gate", 55, 8, 6, 0, true},
    {"decoration over sky", 1, 8, 1, 9, true},
    {"hazard over cave", 32, 44, 2, 16, true},
    {"platform", 0, 45, 23, 0, true},
    {"cover, opaque in both", 40, 26, 19, 19, false},
    {"solid rock", 57, 30, 20, 0, true},
};

TEST(level, layers_by_class)
{
    headless_setup();
    for (const cell_case &k : cells) {
        SCOPED_TRACE(k.what);
        int x = k.column * 13, y = k.row * 13;
        EXPECT_EQ(rgb_at(level_layer, x + 1, y + 6), rgb_of(tile_colour(k.level_tile)));
        EXPECT_EQ(rgb_at(level_layer, x + 10, y + 6), rgb_of(tile_colour(k.level_tile)));
        EXPECT_EQ(rgb_at(overlay_layer, x + 10, y + 6),
                  rgb_of(k.overlay_tile ? tile_colour(k.overlay_tile) : colour_mask));
        EXPECT_EQ(rgb_at(overlay_layer, x + 1, y + 6),
                  rgb_of(k.overlay_left_is_mask ? colour_mask : tile_colour(k.overlay_tile)));
    }
}

TEST(level, strip_outside_cells_is_black)
{
    headless_setup();
    EXPECT_EQ(rgb_at(level_layer, 795, 10), "0,0,0");
    EXPECT_EQ(rgb_at(level_layer, 10, 599), "0,0,0");
    EXPECT_EQ(rgb_at(overlay_layer, 795, 599), rgb_of(colour_mask));
}

} // namespace
