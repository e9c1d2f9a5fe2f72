// A Windows icon (.ico) holding the icon at several sizes, each as PNG
// (which Windows reads in icons from Vista on).
#pragma once

#include <cstdint>
#include <vector>

#include "icon_source.hpp"

namespace icongen {

// The sizes Windows asks an icon for (title bar, taskbar, Explorer's views)
// that are no larger than `largest`, a multiple of icon_side up to 256.
std::vector<std::uint8_t> encode_scaled_ico(const icon& pixels, int largest);

}  // namespace icongen
