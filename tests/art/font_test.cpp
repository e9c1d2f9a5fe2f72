// The game font, loaded as the game loads it.

#include "allegro_fixture.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct font_deleter {
    void operator()(FONT* f) const { destroy_font(f); }
};
using font_ptr = std::unique_ptr<FONT, font_deleter>;

// Each call loads a separate copy, which font_ptr frees at the end of the test.
font_ptr load_game_font()
{
    return font_ptr(load_bitmap_font(asset_path("font.pcx").c_str(), nullptr, nullptr));
}

std::string one_char(int c)
{
    return std::string(1, static_cast<char>(c));
}

TEST(Font, IsAMonoFontCoveringPrintableAsciiExactly)
{
    font_ptr font = load_game_font();
    ASSERT_TRUE(font);
    EXPECT_TRUE(is_mono_font(font.get()));
    // A single range from 32 to 126 means 95 characters without a hole; -1 asks for the first and
    // last character of the whole font.
    EXPECT_EQ(get_font_ranges(font.get()), 1);
    EXPECT_EQ(get_font_range_begin(font.get(), -1), 32);
    EXPECT_EQ(get_font_range_end(font.get(), -1), 126);
    int height = text_height(font.get());
    EXPECT_GE(height, 7);
    EXPECT_LE(height, 9);
}

// Each printable character draws ink inside its advance, and leaves its
// rightmost column clear as the gap to the next letter.
TEST(Font, EveryCharacterDrawsInkAndKeepsAGap)
{
    font_ptr font = load_game_font();
    ASSERT_TRUE(font);
    int height = text_height(font.get());
    // Larger than a glyph should be, so that ink past the advance or below the line lands on
    // pixels that can be counted instead of being clipped.
    bitmap_ptr canvas(create_bitmap(64, 32));
    int ink = makecol(0, 0, 0);
    int paper = makecol(177, 228, 139);
    for (int c = 32; c <= 126; ++c) {
        SCOPED_TRACE("character " + std::to_string(c) + " '" + one_char(c) + "'");
        int width = text_length(font.get(), one_char(c).c_str());
        // A width of 1 would be all gap, with no column left for ink.
        ASSERT_GT(width, 1);
        clear_to_color(canvas.get(), paper);
        // Background -1 leaves the paper untouched, so just the glyph's own pixels match ink.
        textout_ex(canvas.get(), font.get(), one_char(c).c_str(), 0, 0, ink, -1);
        int inked = 0, in_gap = 0, outside = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                if (getpixel(canvas.get(), x, y) != ink)
                    continue;
                ++inked;
                // For a width of 6, ink at x 5 counts as in_gap and ink from x 6 on as outside.
                in_gap += x == width - 1;
                outside += x >= width || y >= height;
            }
        // The space may be blank, but it must still pass the two checks below.
        if (c != ' ') {
            EXPECT_GT(inked, 0);
        }
        EXPECT_EQ(in_gap, 0);
        EXPECT_EQ(outside, 0);
    }
}

// The menu's selected entry: green letters on a white fill. A mono font
// takes exactly the colours asked for.
TEST(Font, DrawsInTheColoursAsked)
{
    font_ptr font = load_game_font();
    ASSERT_TRUE(font);
    bitmap_ptr canvas(create_bitmap(80, 16));
    clear_to_color(canvas.get(), makecol(0, 0, 0));
    int green = makecol(177, 228, 139), white = makecol(255, 255, 255);
    textout_ex(canvas.get(), font.get(), " START ", 0, 0, green, white);
    int width = text_length(font.get(), " START ");
    // Comparing sets fails both on a third colour and on a missing one.
    std::set<int> seen;
    for (int y = 0; y < text_height(font.get()); ++y)
        for (int x = 0; x < width; ++x)
            seen.insert(getpixel(canvas.get(), x, y));
    EXPECT_EQ(seen, (std::set<int>{green, white}));
}

TEST(Font, LongestCaptionFitsComfortablyOnScreen)
{
    font_ptr font = load_game_font();
    ASSERT_TRUE(font);
    // Captions are centred on x 400 of an 800-pixel screen, so a text narrower than 400 stays
    // between 200 and 600.
    EXPECT_LT(text_length(font.get(), "Why don't you just give it to me?"), 400);
}

}  // namespace
