/*
 * Turns the text of a font file into a table of glyphs, one for each code from 32 to 126, and
 * stops with an art_error at the first thing it can't accept. The lines are walked once, and the
 * height line has to come before the glyphs because it tells how many rows follow each header.
 * Glyphs are filed by code as they are met, so the file may list them in any order while the
 * result stays sorted.
 */
#include "font_source.hpp"

#include "art_error.hpp"
#include "text_picture.hpp"

#include <cstdlib>

namespace {

// Both ends count: 126 - 32 + 1 = 95.
constexpr int glyph_count = last_font_char - first_font_char + 1;

// How a character is written in a glyph header: itself, or 'space'.
std::string char_label(int code)
{
    return code == ' ' ? std::string("space") : std::string(1, static_cast<char>(code));
}

}  // namespace

font_source parse_font_source(const std::string& text, const std::string& file)
{
    std::vector<std::string> lines = split_source_lines(text);

    font_source font;
    font.file = file;
    std::vector<glyph> by_code(glyph_count);
    std::vector<bool> seen(glyph_count, false);

    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& t = lines[i];
        int line = static_cast<int>(i) + 1;
        if (t.empty() || t[0] == '#')
            continue;
        if (t.rfind("height ", 0) == 0) {
            // atoi gives 0 for text that is no number, which the range check refuses; a height
            // already set refuses a second line.
            int h = std::atoi(t.c_str() + 7);
            if (h < 1 || h > 32 || font.height != 0)
                throw source_error(file, line, "expected one 'height <1 to 32>' line");
            font.height = h;
            continue;
        }
        if (t.rfind("glyph ", 0) != 0)
            throw source_error(file, line, "expected a comment, 'height' or 'glyph', found '" + t + "'");
        if (font.height == 0)
            throw source_error(file, line, "'height' must come before the first glyph");
        std::string label = t.substr(6);
        // A longer label gives -1 and fails the range check below. The cast keeps bytes above 127
        // positive, so they fail as too large.
        int code = label == "space" ? ' ' : label.size() == 1 ? static_cast<unsigned char>(label[0]) : -1;
        if (code < first_font_char || code > last_font_char)
            throw source_error(file, line, "'" + label + "' is not a printable ASCII character or 'space'");
        if (seen[code - first_font_char])
            throw source_error(file, line, "glyph '" + label + "' is defined twice");

        glyph g;
        g.code = code;
        for (int row = 0; row < font.height; ++row) {
            size_t at = i + 1 + row;
            int row_line = static_cast<int>(at) + 1;
            if (at >= lines.size())
                throw source_error(file, row_line - 1, "glyph '" + label + "' needs " +
                                                           std::to_string(font.height) + " rows");
            const std::string& r = lines[at];
            if (row == 0)
                g.width = static_cast<int>(r.size());
            // The first row sets the width, so an empty first row would match itself; the separate
            // empty test catches it.
            if (r.empty() || static_cast<int>(r.size()) != g.width)
                throw source_error(file, row_line, "every row of glyph '" + label +
                                                       "' must be as wide as its first, and not empty");
            if (r.find_first_not_of("#.") != std::string::npos)
                throw source_error(file, row_line, "glyph rows use only '#' (ink) and '.' (clear)");
            g.rows.push_back(r);
        }
        // Skips the rows just read. Without this, a row such as '#..#' would pass for a comment
        // and '.##.' for an unknown line.
        i += font.height;
        seen[code - first_font_char] = true;
        by_code[code - first_font_char] = std::move(g);
    }

    for (int k = 0; k < glyph_count; ++k)
        if (!seen[k])
            throw source_error(file, 0, "no glyph for '" + char_label(first_font_char + k) + "' (" +
                                            std::to_string(first_font_char + k) + ")");
    font.glyphs = std::move(by_code);
    return font;
}

font_source read_font_source(const std::string& path)
{
    return parse_font_source(read_text_file(path), path);
}
