// What each tile id of the level is, shared by the level build, the art
// generator and the tests so the list exists once.
#pragma once

enum class tile_class { background, scenery, decoration, hazard, platform, cover, solid };

constexpr tile_class class_of(int id)
{
    switch (id) {
    case 1: return tile_class::background;
    case 8: case 9: case 10: return tile_class::decoration;
    case 15: case 16: return tile_class::hazard;
    case 17: case 22: case 23: case 24: return tile_class::platform;
    case 19: case 26: case 27: return tile_class::cover;
    case 20: case 29: case 30: case 31: case 36: case 37: return tile_class::solid;
    default: return tile_class::scenery;   // includes any id the level does not use
    }
}

// Decorations and spikes are drawn masked over what lies behind them, so
// their pictures have see-through pixels.
constexpr bool tile_is_masked(int id)
{
    return class_of(id) == tile_class::decoration || class_of(id) == tile_class::hazard;
}
