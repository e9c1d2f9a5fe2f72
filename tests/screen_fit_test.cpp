// Where the 800x600 picture goes on screens of other sizes, and the nearest
// neighbour tables that scale it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/desktop/screen_fit.h"

namespace {

struct fit_case {
    int screen_w, screen_h;
    fit_rect want;
};

TEST(screen_fit, picture_fills_the_screen_keeping_4_to_3_centred)
{
    const fit_case cases[] = {
        {800, 600, {0, 0, 800, 600}},          // the game's own mode: as it is
        {1920, 1080, {240, 0, 1440, 1080}},    // wide: bars left and right
        {3840, 2160, {480, 0, 2880, 2160}},
        {1600, 1200, {0, 0, 1600, 1200}},      // exactly twice
        {1280, 1024, {0, 32, 1280, 960}},      // tall: bars above and below
        {640, 480, {0, 0, 640, 480}},          // smaller: scaled down, whole
        {1366, 768, {171, 0, 1024, 768}},      // odd margin: the extra pixel right
        {801, 600, {0, 0, 800, 600}},          // one column more: not scaled
        {1000, 601, {99, 0, 801, 601}},        // 4:3 not exact: short side rounded down
        {320, 200, {27, 0, 266, 200}},
    };
    for (const fit_case &c : cases) {
        fit_rect r = fit_picture(800, 600, c.screen_w, c.screen_h);
        SCOPED_TRACE(testing::Message() << c.screen_w << "x" << c.screen_h);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
        // Never cut off, never off centre by more than the odd pixel.
        EXPECT_LE(r.x + r.w, c.screen_w);
        EXPECT_LE(r.y + r.h, c.screen_h);
        EXPECT_LE(c.screen_w - r.w - 2 * r.x, 1);
        EXPECT_LE(c.screen_h - r.h - 2 * r.y, 1);
    }
}

TEST(screen_fit, window_takes_the_largest_whole_scale_that_fits)
{
    struct {
        int area_w, area_h, want;
    } cases[] = {
        {1920, 1080, 1}, {1920, 1200, 2}, {1600, 1200, 2}, {1599, 1200, 1},
        {3840, 2160, 3}, {7680, 4320, 7}, {16000, 12000, 8},   // capped at 8
        {640, 480, 1},                                         // never below 1
    };
    for (const auto &c : cases)
        EXPECT_EQ(whole_scale(800, 600, c.area_w, c.area_h, 8), c.want)
            << c.area_w << "x" << c.area_h;
}

// The source index of every destination pixel of a line scaled src -> dest.
std::vector<int> line_map(int dest, int src)
{
    std::vector<int> map;
    for (int i = 0; i < dest; ++i)
        map.push_back(nearest_source(i, dest, src));
    return map;
}

TEST(screen_fit, nearest_at_a_whole_scale_repeats_each_pixel_evenly)
{
    for (int scale : {1, 2, 3}) {
        std::vector<int> map = line_map(800 * scale, 800);
        for (int i = 0; i < 800 * scale; ++i)
            ASSERT_EQ(map[i], i / scale) << "scale " << scale << " at " << i;
    }
}

TEST(screen_fit, nearest_upscale_shows_every_source_pixel_at_near_even_widths)
{
    // 600 rows on 1080 and 800 columns on 1440 (1.8), 600 on 2160 (3.6).
    const int lines[][2] = {{1080, 600}, {1440, 800}, {2160, 600}, {601, 600}};
    for (const auto &l : lines) {
        int dest = l[0], src = l[1];
        std::vector<int> map = line_map(dest, src);
        std::vector<int> width(src, 0);
        for (int i = 0; i < dest; ++i) {
            ASSERT_GE(map[i], 0);
            ASSERT_LT(map[i], src);
            if (i > 0) {
                ASSERT_LE(map[i - 1], map[i]) << "not in order at " << i;
            }
            ++width[map[i]];
        }
        int narrow = dest / src, wide = (dest + src - 1) / src;
        for (int s = 0; s < src; ++s) {
            ASSERT_GE(width[s], narrow) << dest << " from " << src << ", source " << s;
            ASSERT_LE(width[s], wide) << dest << " from " << src << ", source " << s;
        }
        EXPECT_EQ(map.front(), 0);
        EXPECT_EQ(map.back(), src - 1);
    }
}

TEST(screen_fit, nearest_downscale_stays_in_range_and_in_order)
{
    std::vector<int> map = line_map(480, 600);
    for (int i = 1; i < 480; ++i)
        ASSERT_LT(map[i - 1], map[i]);   // no source row shown twice
    EXPECT_EQ(map.front(), 0);
    EXPECT_EQ(map.back(), 599);
}

} // namespace
