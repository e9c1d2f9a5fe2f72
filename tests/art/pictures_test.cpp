// The generated pictures, loaded as the game loads them: geometry, see-through
// pixels where the game draws masked, none where it draws opaque.

#include "allegro_fixture.hpp"
#include "level/tile_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

constexpr int tile = 13;
// The same green as the game's colour_background.
constexpr colour sky{177, 228, 139};

// Ids start at 1 and run along rows of seven: id 9 gives 8 % 7 = 1 and 8 / 7 = 1, so its corner is
// at (13, 13).
int tile_x(int id) { return ((id - 1) % 7) * tile; }
int tile_y(int id) { return ((id - 1) / 7) * tile; }

// The colour most of a tile is painted in.
colour dominant_colour(BITMAP* b, int x, int y, int size)
{
    colour best{0, 0, 0};
    int best_count = 0;
    // One index walks the square row by row: with size 13, i = 15 is column 2 of row 1. Each pixel
    // is compared with the whole square, 169 x 169 steps for a tile, so keep this to small areas.
    for (int i = 0; i < size * size; ++i) {
        colour c = pixel_at(b, x + i % size, y + i / size);
        int count = 0;
        for (int j = 0; j < size * size; ++j) {
            colour d = pixel_at(b, x + j % size, y + j / size);
            count += d.r == c.r && d.g == c.g && d.b == c.b;
        }
        // Strictly greater, so on a tie the colour met first wins.
        if (count > best_count) {
            best = c;
            best_count = count;
        }
    }
    return best;
}

struct picture_size {
    const char* file;
    int width, height;
};

TEST(Pictures, LoadWithTheGeometryTheGameReads)
{
    // These are the same minimum sizes that start-up demands in resources.cpp; a larger picture
    // passes too.
    const picture_size sizes[] = {
        {"leveltiles.bmp", 91, 78},
        {"playersprite.bmp", 40, 16},
        {"vignettes.bmp", 187, 14},
        {"box.bmp", 3, 3},
    };
    for (const picture_size& s : sizes) {
        SCOPED_TRACE(s.file);
        bitmap_ptr b = load_asset(s.file);
        ASSERT_TRUE(b);
        // Checks the depth after load_bitmap's conversion, not the depth stored in the file;
        // pixel_at depends on it.
        EXPECT_EQ(bitmap_color_depth(b.get()), 32);
        EXPECT_GE(b->w, s.width);
        EXPECT_GE(b->h, s.height);
    }
}

TEST(TileSheet, MaskedTilesHaveSeeThroughPixelsAndOpaqueTilesNone)
{
    bitmap_ptr sheet = load_asset("leveltiles.bmp");
    ASSERT_TRUE(sheet);
    for (int id = 1; id <= 37; ++id) {
        SCOPED_TRACE("tile " + std::to_string(id));
        pixel_counts counts = count_pixels(sheet.get(), tile_x(id), tile_y(id), tile, tile);
        // The sheet has to agree with tile_is_masked: an opaque draw copies mask pixels too, and
        // they would show up as magenta.
        bool masked = tile_is_masked(id);
        if (masked) {
            // Both counts matter, since a tile that is wholly see-through or wholly solid must
            // fail.
            EXPECT_GT(counts.mask, 0);
            EXPECT_GT(counts.drawn, 0);
        } else {
            EXPECT_EQ(counts.mask, 0);
        }
    }
}

TEST(TileSheet, OpenSkyIsTheBackgroundGreenAndTheCaveIsDark)
{
    bitmap_ptr sheet = load_asset("leveltiles.bmp");
    ASSERT_TRUE(sheet);
    colour open = dominant_colour(sheet.get(), tile_x(1), tile_y(1), tile);
    // The three channel distances are added up, so 8 off in each channel makes 24 and just passes.
    EXPECT_LE(std::abs(open.r - sky.r) + std::abs(open.g - sky.g) + std::abs(open.b - sky.b), 24);
    colour cave = dominant_colour(sheet.get(), tile_x(2), tile_y(2), tile);
    EXPECT_LT(cave.r + cave.g + cave.b, 200);
}

TEST(PlayerSheet, EveryFrameHasAFigureInSeeThroughSurroundings)
{
    bitmap_ptr sheet = load_asset("playersprite.bmp");
    ASSERT_TRUE(sheet);
    for (int facing = 0; facing < 2; ++facing)
        for (int frame = 0; frame < 8; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame) + " facing " + std::to_string(facing));
            // Frames are 5 wide and 8 high, and facing picks the row: frame 3 with facing 1 starts
            // at (15, 8).
            pixel_counts counts = count_pixels(sheet.get(), 5 * frame, 8 * facing, 5, 8);
            EXPECT_GT(counts.mask, 0);
            EXPECT_GT(counts.drawn, 0);
        }
}

TEST(PlayerSheet, LeftFacingRowMirrorsTheRightFacingRow)
{
    bitmap_ptr sheet = load_asset("playersprite.bmp");
    ASSERT_TRUE(sheet);
    // Each frame is mirrored within its own 5 columns, so column 0 pairs with 4 and column 2 with
    // itself. The frame order stays the same in both rows; flipping the whole strip at once would
    // reverse it and fail.
    for (int frame = 0; frame < 8; ++frame)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(getpixel(sheet.get(), 5 * frame + x, y),
                          getpixel(sheet.get(), 5 * frame + 4 - x, 8 + y))
                    << "frame " << frame << " at (" << x << ", " << y << ")";
}

TEST(PlayerSheet, WalkingFramesDifferFromStanding)
{
    bitmap_ptr sheet = load_asset("playersprite.bmp");
    ASSERT_TRUE(sheet);
    // Frame 0 is the standing figure, and one differing pixel is enough. The top row suffices
    // because the mirror test ties the bottom row to it.
    for (int frame = 1; frame < 8; ++frame) {
        int differing = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 5; ++x)
                differing += getpixel(sheet.get(), x, y) != getpixel(sheet.get(), 5 * frame + x, y);
        EXPECT_GT(differing, 0) << "frame " << frame;
    }
}

TEST(VignetteSheet, EveryCellHasAFigureInSeeThroughSurroundings)
{
    bitmap_ptr sheet = load_asset("vignettes.bmp");
    ASSERT_TRUE(sheet);
    // 17 cells of 11 pixels fill the 187-pixel width, the last one starting at x 176.
    for (int cell = 0; cell < 17; ++cell) {
        SCOPED_TRACE("cell at x " + std::to_string(11 * cell));
        pixel_counts counts = count_pixels(sheet.get(), 11 * cell, 0, 11, 14);
        EXPECT_GT(counts.mask, 0);
        EXPECT_GT(counts.drawn, 0);
    }
}

TEST(ItemPicture, TopLeftThreeByThreeIsOpaque)
{
    bitmap_ptr box = load_asset("box.bmp");
    ASSERT_TRUE(box);
    // Tests just the corner, as the picture itself may be larger than 3x3.
    EXPECT_EQ(count_pixels(box.get(), 0, 0, 3, 3).mask, 0);
}

// The player and the items move over the sky and through the cave: each
// must have pixels that stand out strongly on both.
TEST(Readability, PlayerAndItemStandOutOnSkyAndCave)
{
    bitmap_ptr tiles = load_asset("leveltiles.bmp");
    bitmap_ptr player = load_asset("playersprite.bmp");
    bitmap_ptr box = load_asset("box.bmp");
    ASSERT_TRUE(tiles && player && box);
    // Sampled from the sheet, so repainting tile 1 or 2 also changes what the player and item are
    // measured against.
    const colour backgrounds[] = {
        dominant_colour(tiles.get(), tile_x(1), tile_y(1), tile),
        dominant_colour(tiles.get(), tile_x(2), tile_y(2), tile),
    };
    for (const colour& bg : backgrounds) {
        SCOPED_TRACE("on " + std::to_string(bg.r) + "," + std::to_string(bg.g) + "," + std::to_string(bg.b));
        // The top row is enough: mirrored frames hold the same pixels, hence the same contrast.
        for (int frame = 0; frame < 8; ++frame)
            EXPECT_GE(strongest_contrast(player.get(), 5 * frame, 0, 5, 8, bg), 120) << "frame " << frame;
        // One channel of one pixel has to reach 120. Against a background of 177,228,139 black
        // scores 228, but pure white gets no further than 255 - 139 = 116 and would fail alone.
        EXPECT_GE(strongest_contrast(box.get(), 0, 0, 3, 3, bg), 120);
    }
}

}  // namespace
