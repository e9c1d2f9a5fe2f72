/*
 * Reads the picture in one pass over its lines. Up to the "--" line, each legend line stores a
 * colour in a table indexed by character; after it, each line is looked up in that table to fill
 * one row of pixels, so the legend is complete before the first pixel needs it. A fault in the
 * text goes to fail, which throws, so the caller gets a full picture or none.
 */
#include "icon_source.hpp"

#include <optional>
#include <sstream>

namespace icongen {

namespace {

// Lines count from 1, so a line of 0 means the fault belongs to the file as a whole.
[[noreturn]] void fail(const std::string& file, int line, const std::string& what)
{
    throw icon_error(line > 0 ? file + ":" + std::to_string(line) + ": " + what
                              : file + ": " + what);
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "#5a9a3c" or "transparent"
std::optional<rgba> parse_colour(const std::string& word)
{
    if (word == "transparent")
        return rgba{0, 0, 0, 0};
    if (word.size() != 7 || word[0] != '#')
        return std::nullopt;
    std::uint8_t v[3];
    for (int i = 0; i < 3; ++i) {
        int high = hex_digit(word[1 + 2 * i]), low = hex_digit(word[2 + 2 * i]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "#5a9a3c" gives 5 * 16 + 10 = 90, then 154 and 60.
        v[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return rgba{v[0], v[1], v[2], 255};
}

}  // namespace

icon parse_icon(const std::string& text, const std::string& file)
{
    // An empty slot is an undefined character, which keeps it apart from one defined as
    // transparent.
    std::array<std::optional<rgba>, 256> legend{};
    icon pixels{};
    bool in_rows = false;
    int rows = 0;
    std::istringstream in(text);
    int line = 0;
    for (std::string s; std::getline(in, s);) {
        ++line;
        // A CRLF line would otherwise count as 17 wide.
        if (!s.empty() && s.back() == '\r')
            s.pop_back();
        // This holds in the picture too: a line starting with '#' is skipped and not counted as a
        // row.
        if (!s.empty() && s[0] == '#')
            continue;
        if (!in_rows) {
            if (s == "--") {
                in_rows = true;
            } else if (!s.empty()) {
                std::istringstream words(s);
                std::string key, equals, value, extra;
                // Missing words stay empty and a surplus one lands in extra, so the test below
                // catches both.
                words >> key >> equals >> value >> extra;
                if (key.size() != 1 || equals != "=" || value.empty() || !extra.empty())
                    fail(file, line, "expected 'c = #rrggbb' or 'c = transparent'");
                auto colour = parse_colour(value);
                if (!colour)
                    fail(file, line, "'" + value + "' is neither #rrggbb nor transparent");
                // char may be signed; without the cast, a byte above 127 could become a negative
                // index.
                auto& slot = legend[static_cast<unsigned char>(key[0])];
                if (slot)
                    fail(file, line, "'" + key + "' is defined twice");
                slot = colour;
            }
            continue;
        }
        // Checked before any pixel is stored, as a 17th row would write past the array.
        if (rows == icon_side)
            fail(file, line, "the picture has more than " + std::to_string(icon_side) + " rows");
        if (static_cast<int>(s.size()) != icon_side)
            fail(file, line, "row is " + std::to_string(s.size()) + " wide, not " +
                                 std::to_string(icon_side));
        for (int x = 0; x < icon_side; ++x) {
            const auto& colour = legend[static_cast<unsigned char>(s[x])];
            if (!colour)
                fail(file, line, std::string("unknown character '") + s[x] + "'");
            pixels[rows * icon_side + x] = *colour;
        }
        ++rows;
    }
    if (!in_rows)
        fail(file, 0, "no '--' line before the picture");
    if (rows != icon_side)
        fail(file, 0, "the picture has " + std::to_string(rows) + " rows, not " +
                          std::to_string(icon_side));
    return pixels;
}

}  // namespace icongen
