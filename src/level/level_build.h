// The level pre-rendered once: two picture layers and two grids for play.
#pragma once

#include <cstdint>

#include <allegro.h>

#include "level/level_map.h"

enum collision : std::int32_t { cell_free = 0, cell_platform = 1, cell_solid = 2 };

extern level_grid<std::int32_t> collision_grid;   // what a cell does to movement
extern level_grid<std::uint8_t> hazard_grid;      // 1 where a fall is deadly

// Copies tile `id` of the tile sheet to (x, y), skipping mask pixels if masked.
void draw_tile(BITMAP *destination, int id, int x, int y, bool masked);

// Fills level_layer, overlay_layer and both grids from level_map. Needs the
// tile sheet loaded and overlay_layer filled with the mask colour.
void build_level();
