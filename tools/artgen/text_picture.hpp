// Pixel art written as text: a palette legend of one character per colour,
// then named pictures of one character per pixel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct rgb {
    int r, g, b;
};

bool operator==(const rgb& a, const rgb& b);

// Bright pink: the see-through colour of every masked picture.
constexpr rgb mask_rgb{255, 0, 255};

struct picture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<rgb> pixels;  // row after row
    int line = 0;             // where the picture starts in its file

    const rgb& at(int x, int y) const { return pixels[y * width + x]; }
    bool uses_mask() const;
};

struct art_source {
    std::string file;
    std::vector<picture> pictures;
};

// Parses the text of one art file; file is only used in error messages.
art_source parse_art_source(const std::string& text, const std::string& file);

// Reads and parses an art file from disk.
art_source read_art_source(const std::string& path);

// The picture called name, which must be width x height. The name is a view so
// that a name built on the spot is no temporary the returned reference could be
// taken to depend on.
const picture& find_picture(const art_source& source, std::string_view name, int width,
                            int height);

// Whole text of a file; an unreadable file is an art_error.
std::string read_text_file(const std::string& path);

// The lines of a source text, without line ends or trailing blanks.
std::vector<std::string> split_source_lines(const std::string& text);
