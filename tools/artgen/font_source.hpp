// The game font written as text: one picture per printable ASCII character.
#pragma once

#include <string>
#include <vector>

constexpr int first_font_char = 32;
constexpr int last_font_char = 126;

struct glyph {
    int code = 0;
    int width = 0;                  // ink width, without the gap column
    std::vector<std::string> rows;  // '#' set, '.' clear; height rows of width
};

struct font_source {
    std::string file;
    int height = 0;
    std::vector<glyph> glyphs;  // every code from first_font_char to last_font_char, in order
};

// Parses the text of a font file; file is only used in error messages.
font_source parse_font_source(const std::string& text, const std::string& file);

font_source read_font_source(const std::string& path);
