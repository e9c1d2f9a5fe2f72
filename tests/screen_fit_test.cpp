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

TEST(screen_fit, window_and_its_frame_fit_the_usable_area_centred)
{
    const frame_borders none{0, 0, 0, 0}, openbox{23, 1, 5, 1};
    struct {
        const char *what;
        fit_rect area;
        frame_borders borders;
        double density;
        int asked;
        window_place want;
    } cases[] = {
        {"3840x2160: scale 3", {0, 0, 3840, 2160}, openbox, 1, 0, {720, 189, 2400, 1800, 3}},
        {"1920x1200, undecorated: 2x fills it", {0, 0, 1920, 1200}, none, 1, 0, {160, 0, 1600, 1200, 2}},
        {"1920x1200 with a title bar: 1x", {0, 0, 1920, 1200}, openbox, 1, 0, {560, 309, 800, 600, 1}},
        {"1280x1024 less a panel", {0, 0, 1280, 984}, openbox, 1, 0, {240, 201, 800, 600, 1}},
        {"--scale 2 on 1920x1080: lowered", {0, 0, 1920, 1080}, openbox, 1, 2, {560, 249, 800, 600, 1}},
        {"--scale 2 where it fits", {0, 0, 3840, 2160}, openbox, 1, 2, {1120, 489, 1600, 1200, 2}},
        {"capped at 8", {0, 0, 16000, 12000}, none, 1, 0, {4800, 3600, 6400, 4800, 8}},
        // Not even 1x fits: the largest 4:3 inside, below 1x, no part off.
        {"800x600 with a title bar", {0, 0, 800, 600}, openbox, 1, 0, {19, 23, 762, 572, 0}},
        {"--scale 1 on 800x600", {0, 0, 800, 600}, openbox, 1, 1, {19, 23, 762, 572, 0}},
        // The second monitor of two: placed on it, not at the screen's origin.
        {"second monitor", {1920, 0, 1920, 1080}, openbox, 1, 0, {2480, 249, 800, 600, 1}},
        // A Wayland output at scale 2: 1920x1200 real pixels are 960x600
        // units, and scales count real pixels: 1x is 400x300 units.
        {"density 2", {0, 0, 960, 600}, {24, 0, 0, 0}, 2, 0, {280, 162, 400, 300, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        window_place p = place_window(800, 600, c.area, c.borders, c.density, c.asked, 8);
        EXPECT_EQ(p.scale, c.want.scale);
        EXPECT_EQ(p.x, c.want.x);
        EXPECT_EQ(p.y, c.want.y);
        EXPECT_EQ(p.w, c.want.w);
        EXPECT_EQ(p.h, c.want.h);
        // The frame inside the area, always.
        EXPECT_GE(p.x - c.borders.left, c.area.x);
        EXPECT_GE(p.y - c.borders.top, c.area.y);
        EXPECT_LE(p.x + p.w + c.borders.right, c.area.x + c.area.w);
        EXPECT_LE(p.y + p.h + c.borders.bottom, c.area.y + c.area.h);
    }
}

TEST(screen_fit, a_window_is_on_the_display_holding_most_of_it)
{
    const fit_rect two[] = {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}};
    struct {
        fit_rect window;
        int want;
    } cases[] = {
        {{100, 100, 800, 600}, 0},
        {{2000, 100, 800, 600}, 1},
        {{1521, 260, 800, 600}, 1},   // across the seam, more on the right
        {{1520, 260, 800, 600}, 0},   // even: the first
        {{-900, -700, 800, 600}, 0},  // on none
    };
    for (const auto &c : cases)
        EXPECT_EQ(display_holding(c.window, two, 2), c.want) << c.window.x;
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
