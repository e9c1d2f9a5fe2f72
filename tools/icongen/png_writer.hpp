// A minimal PNG encoder: 8-bit RGBA, no ancillary chunks, so the same picture
// always gives the same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "icon_source.hpp"

namespace icongen {

// The icon scaled by whole pixels (nearest neighbour) to side x side; side is
// a multiple of icon_side.
std::vector<std::uint8_t> encode_scaled_png(const icon& pixels, int side);

}  // namespace icongen
