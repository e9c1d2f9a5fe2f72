/*
 * Reads pixel art from text in a single pass: colour lines fill a palette, and picture rows are
 * turned into colours with it as they come. A colour therefore has to be declared above the first
 * picture that uses it, and a picture above any copy of it. parser::run picks a handler by the
 * first word of a line, and the picture handlers return the last line they used, so rows are not
 * read as commands. The handlers share the palette and the pictures gathered so far. find_picture
 * then serves the result by name and checks its size.
 */
#include "text_picture.hpp"

#include "art_error.hpp"

#include <array>
#include <fstream>
#include <optional>
#include <sstream>

bool operator==(const rgb& a, const rgb& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

bool picture::uses_mask() const
{
    for (const rgb& p : pixels)
        if (p == mask_rgb)
            return true;
    return false;
}

namespace {

std::vector<std::string> split_words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Joins the words from first up to, but not including, last with single spaces, so extra spacing
// in the source makes no different name.
std::string join_words(const std::vector<std::string>& words, size_t first, size_t last)
{
    std::string joined;
    for (size_t i = first; i < last; ++i)
        joined += (joined.empty() ? "" : " ") + words[i];
    return joined;
}

// Takes digits only, so a sign or a fraction fails. At most four of them keep the value at 9999 or
// below, far from overflow.
std::optional<int> parse_int(const std::string& word)
{
    if (word.empty() || word.size() > 4)
        return std::nullopt;
    int value = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "13x13" -> {13, 13}
std::optional<std::pair<int, int>> parse_size(const std::string& word)
{
    // Splits at the first x, so a second one, as in 13x13x2, ends up in the height and fails
    // there.
    size_t x = word.find('x');
    if (x == std::string::npos)
        return std::nullopt;
    auto w = parse_int(word.substr(0, x));
    auto h = parse_int(word.substr(x + 1));
    if (!w || !h || *w == 0 || *h == 0)
        return std::nullopt;
    return std::make_pair(*w, *h);
}

struct parser {
    const std::string& file;
    std::vector<std::string> lines;
    // One slot for each byte value; an empty one marks a character not declared yet.
    std::array<std::optional<rgb>, 256> palette{};
    art_source source;

    [[noreturn]] void fail(int line, const std::string& what) const
    {
        throw source_error(file, line, what);
    }

    // The pointer leads into source.pictures and may dangle once that vector grows.
    const picture* lookup(const std::string& name) const
    {
        for (const picture& p : source.pictures)
            if (p.name == name)
                return &p;
        return nullptr;
    }

    // "colour c r g b" or "colour c mask", optionally followed by "# comment".
    void parse_colour(std::vector<std::string> w, int line)
    {
        // Starts after the character itself, so '#' can be a palette character: 'colour # 0 0 0 #
        // ink' keeps its first five words.
        for (size_t i = 2; i < w.size(); ++i)
            if (w[i][0] == '#') {
                w.resize(i);
                break;
            }
        if (w.size() < 3 || w[1].size() != 1)
            fail(line, "expected 'colour <character> <r> <g> <b>' or 'colour <character> mask'");
        unsigned char c = static_cast<unsigned char>(w[1][0]);
        if (palette[c])
            fail(line, std::string("palette character '") + w[1] + "' is defined twice");
        if (w.size() == 3 && w[2] == "mask") {
            palette[c] = mask_rgb;
            return;
        }
        if (w.size() != 5)
            fail(line, "expected 'colour <character> <r> <g> <b>'");
        int v[3];
        for (int i = 0; i < 3; ++i) {
            auto n = parse_int(w[2 + i]);
            if (!n || *n > 255)
                fail(line, "colour component '" + w[2 + i] + "' is not a number from 0 to 255");
            v[i] = *n;
        }
        rgb colour{v[0], v[1], v[2]};
        // uses_mask compares colours only, so a mask written as numbers could not be told from a
        // declared one.
        if (colour == mask_rgb)
            fail(line, "255 0 255 is the mask colour: declare it as 'colour <character> mask'");
        palette[c] = colour;
    }

    // Parses a picture header and its rows; returns the index of the last line used.
    size_t parse_picture(const std::vector<std::string>& w, size_t index)
    {
        int line = static_cast<int>(index) + 1;
        // "picture tile 11 = tile 2": a copy of an earlier picture.
        for (size_t i = 2; i + 1 < w.size(); ++i)
            if (w[i] == "=")
                return add_copy(w, line, index, i);
        if (w.size() < 3)
            fail(line, "expected 'picture <name> <width>x<height>'");
        auto size = parse_size(w.back());
        if (!size)
            fail(line, "'" + w.back() + "' is not a size like 13x13");
        picture p;
        p.name = join_words(w, 1, w.size() - 1);
        p.width = size->first;
        p.height = size->second;
        p.line = line;
        if (lookup(p.name))
            fail(line, "picture '" + p.name + "' is defined twice");
        for (int row = 0; row < p.height; ++row) {
            size_t at = index + 1 + row;
            int row_line = static_cast<int>(at) + 1;
            if (at >= lines.size())
                fail(row_line - 1, "picture '" + p.name + "' needs " + std::to_string(p.height) +
                                       " rows, the file ends after " + std::to_string(row));
            // The row is taken whole, not split into words, and a leading '#' is a pixel here, not
            // a comment.
            const std::string& text = lines[at];
            if (static_cast<int>(text.size()) != p.width)
                fail(row_line, "row is " + std::to_string(text.size()) + " pixels wide, picture '" +
                                   p.name + "' is " + std::to_string(p.width) + "x" +
                                   std::to_string(p.height));
            for (char c : text) {
                const auto& colour = palette[static_cast<unsigned char>(c)];
                if (!colour)
                    fail(row_line, std::string("unknown palette character '") + c +
                                       "' in picture '" + p.name + "'");
                // Pushed left to right and top to bottom, the order picture::at relies on for y *
                // width + x.
                p.pixels.push_back(*colour);
            }
        }
        source.pictures.push_back(std::move(p));
        // A header at index 4 with 13 rows ends at index 17; the loop in run then steps on to 18.
        return index + source.pictures.back().height;
    }

    // For 'picture tile 11 = tile 2', eq is 3: words 1 and 2 make the new name, words 4 and 5 the
    // original's. A copy has no rows, so index comes back unchanged.
    size_t add_copy(const std::vector<std::string>& w, int line, size_t index, size_t eq)
    {
        std::string name = join_words(w, 1, eq);
        std::string original_name = join_words(w, eq + 1, w.size());
        const picture* original = lookup(original_name);
        if (!original)
            fail(line, "picture '" + original_name + "' must be defined before it is copied");
        if (lookup(name))
            fail(line, "picture '" + name + "' is defined twice");
        // Copied by value before the push_back, which may move the vector's storage and leave
        // original dangling.
        picture copy = *original;
        copy.name = name;
        copy.line = line;
        source.pictures.push_back(std::move(copy));
        return index;
    }

    void run()
    {
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& text = lines[i];
            if (text.empty() || text[0] == '#')
                continue;
            std::vector<std::string> w = split_words(text);
            int line = static_cast<int>(i) + 1;
            if (w[0] == "colour")
                parse_colour(w, line);
            else if (w[0] == "picture")
                i = parse_picture(w, i);
            else
                fail(line, "expected a comment, 'colour' or 'picture', found '" + w[0] + "'");
        }
    }
};

}  // namespace

art_source parse_art_source(const std::string& text, const std::string& file)
{
    parser p{file, split_source_lines(text), {}, {}};
    p.source.file = file;
    p.run();
    // A member of a local is not moved implicitly on return; without std::move the pictures would
    // be copied.
    return std::move(p.source);
}

std::string read_text_file(const std::string& path)
{
    // Binary mode leaves line ends as they are; split_source_lines drops the carriage returns.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw source_error(path, 0, "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Blank lines are kept, because the parsers take index + 1 as the line number in the file.
std::vector<std::string> split_source_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

art_source read_art_source(const std::string& path)
{
    return parse_art_source(read_text_file(path), path);
}

// The result refers into source and is valid only while that lives unchanged. A copy keeps its
// original's size but has its own line, so a size error points at the copy.
const picture& find_picture(const art_source& source, std::string_view name, int width,
                            int height)
{
    for (const picture& p : source.pictures) {
        if (p.name != name)
            continue;
        if (p.width != width || p.height != height)
            throw source_error(source.file, p.line,
                               "picture '" + std::string(name) + "' is " + std::to_string(p.width) + "x" +
                                   std::to_string(p.height) + ", it must be " +
                                   std::to_string(width) + "x" + std::to_string(height));
        return p;
    }
    throw source_error(source.file, 0, "picture '" + std::string(name) + "' is missing");
}
