/*
 * Starts Allegro without a display before the tests run, then loads pictures and measures them
 * pixel by pixel. The environment registers itself during static initialisation; its 32-bit depth
 * is what load_asset converts to and what pixel_at needs to split channels. is_mask builds on
 * pixel_at, and both rectangle scans skip or sort pixels through is_mask.
 */
#include "allegro_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

struct allegro_environment : testing::Environment {
    void SetUp() override
    {
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
        set_color_depth(32);
    }
};

// The framework owns the environment and deletes it.
testing::Environment* const allegro_env = testing::AddGlobalTestEnvironment(new allegro_environment);

}  // namespace

std::string asset_path(const std::string& file)
{
    return std::string(ART_ASSET_DIR) + "/" + file;
}

bitmap_ptr load_asset(const std::string& file)
{
    return bitmap_ptr(load_bitmap(asset_path(file).c_str(), nullptr));
}

colour pixel_at(BITMAP* b, int x, int y)
{
    // Off the bitmap getpixel gives -1, which splits into white, so such pixels count as drawn.
    int p = getpixel(b, x, y);
    return {getr32(p), getg32(p), getb32(p)};
}

bool is_mask(BITMAP* b, int x, int y)
{
    colour c = pixel_at(b, x, y);
    return c.r == 255 && c.g == 0 && c.b == 255;
}

pixel_counts count_pixels(BITMAP* b, int x, int y, int w, int h)
{
    pixel_counts counts;
    for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w; ++px)
            ++(is_mask(b, px, py) ? counts.mask : counts.drawn);
    return counts;
}

int strongest_contrast(BITMAP* b, int x, int y, int w, int h, colour background)
{
    // Stays 0 when the whole rectangle is see-through.
    int best = 0;
    for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w; ++px) {
            if (is_mask(b, px, py))
                continue;
            colour c = pixel_at(b, px, py);
            best = std::max({best, std::abs(c.r - background.r), std::abs(c.g - background.g),
                             std::abs(c.b - background.b)});
        }
    return best;
}
