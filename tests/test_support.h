// Headless Allegro with small fixture pictures, shared by the unit tests.
#pragma once

#include <string>

#include <allegro.h>

// Starts Allegro without a display once and gives every resource handle a
// fixture: tile n of the tile sheet is a solid colour of its own (masked
// tiles have their left half see-through), the level is built from it, and
// the game font is Allegro's built-in one.
void headless_setup();

struct scene;

// One update of `s` with the keys, key buffer and mouse as they stand,
// read as the game reads them at the top of an update.
void run_update(const scene &s);

// Clears the key array, the key buffer, the mouse button and the flags.
void release_all_input();

// The fixture colour of tile `id`, player frame (frame, facing) or vignette cell.
int tile_colour(int id);
int vignette_cell_colour(int cell);

// How many pixels of the w x h region at (x, y) hold `colour`.
int count_colour(BITMAP *bitmap, int x, int y, int w, int h, int colour);

// Pixel as "r,g,b", readable in failure messages.
std::string rgb_at(BITMAP *bitmap, int x, int y);
std::string rgb_of(int colour);
