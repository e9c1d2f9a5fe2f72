// The play scene: a run through the level, its items, counter and exit.
#pragma once

#include <cstdint>

#include "shell/scene.h"

struct cell_position {
    std::int32_t column, row;
};

extern const cell_position item_cells[4];
extern bool item_taken[4];
extern std::int32_t items_collected;   // read by the main flow after a run
extern char counter_text[8];           // "N/4"
extern const cell_position exit_cell;

// Takes every item whose cell holds the pixel (x, y).
void pick_up_items(std::int32_t x, std::int32_t y);

extern const scene play_scene;
