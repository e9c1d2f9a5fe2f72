// The game's picture sheets, assembled from their text sources.
#pragma once

#include "font_source.hpp"
#include "text_picture.hpp"

#include "level/tile_classes.h"

#include <allegro.h>

#include <array>
#include <string>

// Where the game looks for each picture in its sheet.
constexpr int tile_size = 13;
constexpr int tiles_per_row = 7;
constexpr int tile_count = 37;  // ids 1 to 37

constexpr int player_frame_width = 5;
constexpr int player_frame_height = 8;
constexpr int player_frame_count = 8;

constexpr int vignette_cell_width = 11;
constexpr int vignette_cell_height = 14;
constexpr int vignette_cell_count = 17;

constexpr int item_size = 3;
constexpr int box_picture_size = 8;


// Each build_* returns a new 32-bit bitmap; the sources are checked first,
// so a malformed one throws art_error before anything is drawn.
BITMAP* build_tile_sheet(const art_source& tiles);
BITMAP* build_player_sheet(const art_source& player);
BITMAP* build_vignette_sheet(const art_source& vignettes);
BITMAP* build_box_picture(const art_source& box);

// An 8-bit picture in the library's bitmap-font layout: index 0 background,
// 1 ink, 255 box borders.
BITMAP* build_font_picture(const font_source& font);

// The palette saved with the font picture, so that it previews as white on
// black in yellow boxes.
void font_palette(PALETTE palette);

// Writes a bitmap as .bmp or .pcx (by extension); failure is an art_error.
void save_picture(BITMAP* bitmap, const std::string& path, const RGB* palette);
