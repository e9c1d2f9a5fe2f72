// Shared helpers for the art tests: Allegro started once without a display,
// and the generated pictures loaded the way the game loads them.
#pragma once

#include <allegro.h>

#include <memory>
#include <string>

struct bitmap_deleter {
    void operator()(BITMAP* b) const { destroy_bitmap(b); }
};
using bitmap_ptr = std::unique_ptr<BITMAP, bitmap_deleter>;

struct colour {
    int r, g, b;
};

// Path of a generated picture, e.g. "leveltiles.bmp".
std::string asset_path(const std::string& file);

// load_bitmap at 32 bits per pixel, as the game does; null if it fails.
bitmap_ptr load_asset(const std::string& file);

colour pixel_at(BITMAP* b, int x, int y);
bool is_mask(BITMAP* b, int x, int y);

// Counts of see-through and drawn pixels in a rectangle.
struct pixel_counts {
    int mask = 0;
    int drawn = 0;
};
pixel_counts count_pixels(BITMAP* b, int x, int y, int w, int h);

// Largest per-channel distance between a colour and any drawn pixel of the
// rectangle: how strongly something stands out on that colour.
int strongest_contrast(BITMAP* b, int x, int y, int w, int h, colour background);
