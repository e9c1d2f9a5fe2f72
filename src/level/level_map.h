// The level's geometry and its constant map of tile ids.
#pragma once

#include <array>
#include <cstdint>

constexpr int tile_size = 13;       // pixel (x, y) lies in cell (x / 13, y / 13)
constexpr int level_rows = 46;
constexpr int level_columns = 61;

// A table over the level's cells, indexed [row][column].
template <typename T>
using level_grid = std::array<std::array<T, level_columns>, level_rows>;

// Tile ids of the level, row 0 at the top.
extern const level_grid<std::int16_t> level_map;
