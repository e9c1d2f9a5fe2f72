// The launcher icon as text (packaging/icon/vexhold-icon.txt): a legend of
// "c = #rrggbb" or "c = transparent" lines, a "--" line, then 16 rows of 16
// characters, one a pixel. Lines starting with '#' are comments.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace icongen {

constexpr int icon_side = 16;

struct rgba {
    std::uint8_t r, g, b, a;
};

using icon = std::array<rgba, icon_side * icon_side>;  // row after row

// "file:line: what", or "file: what" for the file as a whole.
struct icon_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses the text of an icon source; file is only used in error messages.
icon parse_icon(const std::string& text, const std::string& file);

}  // namespace icongen
