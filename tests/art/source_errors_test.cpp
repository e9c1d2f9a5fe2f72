// Reading the text sources: a good source gives the pixels drawn in it; a
// malformed one is refused with a message naming the file and line.

#include "art_error.hpp"
#include "font_source.hpp"
#include "text_picture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const good_art =
    "# two colours and a see-through one\n"
    "colour . mask\n"
    "colour a 10 20 30   # dark\n"
    "colour b 200 100 0\n"
    "picture tile 1 3x2\n"
    "a.b\n"
    "bba\n"
    "picture tile 2 = tile 1\n";

TEST(ArtSource, GivesThePixelsDrawn)
{
    art_source s = parse_art_source(good_art, "tiles.txt");
    const picture& p = find_picture(s, "tile 1", 3, 2);
    // Coordinates are column first, then row: (2, 0) is the 'b' that ends "a.b" and (2, 1) the 'a'
    // that ends "bba". The '.' at (1, 0) must come out as the mask colour itself.
    EXPECT_EQ(p.at(0, 0), (rgb{10, 20, 30}));
    EXPECT_EQ(p.at(1, 0), mask_rgb);
    EXPECT_EQ(p.at(2, 0), (rgb{200, 100, 0}));
    EXPECT_EQ(p.at(2, 1), (rgb{10, 20, 30}));
    EXPECT_TRUE(p.uses_mask());
    // The source gives no size for a copy, so asking for 3x2 also checks that the size came over
    // from 'tile 1'.
    const picture& copy = find_picture(s, "tile 2", 3, 2);
    EXPECT_EQ(copy.pixels, p.pixels);
}

// One refused input, used for both the art and the font sources. The text is a std::string because
// most cases are joined from pieces at run time.
struct bad_source {
    const char* what;
    std::string text;
    const char* message;  // expected at the start of the error
};

TEST(ArtSource, RefusesMalformedSources)
{
    const std::string head = "colour . mask\ncolour a 10 20 30\n";
    const bad_source cases[] = {
        {"row too narrow", head + "picture tile 1 3x2\na.a\naa\n", "tiles.txt:5: row is 2 pixels wide"},
        {"row too wide", head + "picture tile 1 3x2\na.a\naaaa\n", "tiles.txt:5: row is 4 pixels wide"},
        {"too few rows", head + "picture tile 1 3x2\na.a\n", "tiles.txt:4: picture 'tile 1' needs 2 rows"},
        {"unknown character", head + "picture tile 1 3x2\na.a\naZa\n",
         "tiles.txt:5: unknown palette character 'Z'"},
        {"bad size", head + "picture tile 1 3by2\n", "tiles.txt:3: '3by2' is not a size"},
        {"component out of range", "colour a 10 256 30\n", "tiles.txt:1: colour component '256'"},
        {"colour defined twice", head + "colour a 1 2 3\n", "tiles.txt:3: palette character 'a' is defined twice"},
        {"pink as a plain colour", "colour p 255 0 255\n", "tiles.txt:1: 255 0 255 is the mask colour"},
        {"picture defined twice", head + "picture x 1x1\na\npicture x 1x1\na\n",
         "tiles.txt:5: picture 'x' is defined twice"},
        {"copy of nothing", head + "picture tile 2 = tile 9\n",
         "tiles.txt:3: picture 'tile 9' must be defined before"},
        {"unknown keyword", "colour a 1 2 3\npixels\n", "tiles.txt:2: expected a comment, 'colour' or 'picture'"},
    };
    for (const bad_source& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            parse_art_source(c.text, "tiles.txt");
            // Reached only when the parser did not throw. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const art_error& e) {
            // rfind with position 0 can match only at the very start, so this is a prefix test:
            // the wording after the expected part may change freely.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST(ArtSource, FindPictureChecksNameAndSize)
{
    art_source s = parse_art_source(good_art, "tiles.txt");
    try {
        find_picture(s, "tile 1", 13, 13);
        ADD_FAILURE() << "wrong size accepted";
    } catch (const art_error& e) {
        EXPECT_STREQ(e.what(), "tiles.txt:5: picture 'tile 1' is 3x2, it must be 13x13");
    }
    try {
        // The size is right for both tiles in the source, so only the name can cause the refusal.
        // With no definition to point at, the message carries the file name alone.
        find_picture(s, "tile 3", 3, 2);
        ADD_FAILURE() << "missing picture accepted";
    } catch (const art_error& e) {
        EXPECT_STREQ(e.what(), "tiles.txt: picture 'tile 3' is missing");
    }
}

// A font source with every printable character, each one 2 pixels wide.
std::string full_font(int height, int skip = -1)
{
    std::string text = "height " + std::to_string(height) + "\n";
    for (int c = 32; c <= 126; ++c) {
        if (c == skip)
            continue;
        // A space cannot be seen after the keyword, so its glyph is written with the word "space".
        text += c == ' ' ? std::string("glyph space\n") : "glyph " + std::string(1, char(c)) + "\n";
        for (int row = 0; row < height; ++row)
            text += row == 0 && c != ' ' ? "#.\n" : "..\n";
    }
    return text;
}

TEST(FontSource, ReadsEveryGlyphInCharacterOrder)
{
    font_source f = parse_font_source(full_font(3), "font.txt");
    EXPECT_EQ(f.height, 3);
    // Codes 32 to 126 make 126 - 32 + 1 = 95 glyphs. The check is fatal because the indexing below
    // would run past a shorter vector.
    ASSERT_EQ(f.glyphs.size(), 95u);
    EXPECT_EQ(f.glyphs[0].code, ' ');
    // A glyph's index is its code less 32, so 'A' (65) sits at 33.
    EXPECT_EQ(f.glyphs['A' - 32].code, 'A');
    EXPECT_EQ(f.glyphs['A' - 32].width, 2);
    EXPECT_EQ(f.glyphs['A' - 32].rows[0], "#.");
}

TEST(FontSource, RefusesMalformedSources)
{
    std::string uneven = full_font(2);
    uneven.replace(uneven.find("glyph A\n#.\n..\n"), 15, "glyph A\n#.\n...\n");
    const bad_source cases[] = {
        {"missing glyph", full_font(2, 'Q'), "font.txt: no glyph for 'Q' (81)"},
        {"missing space", full_font(2, ' '), "font.txt: no glyph for 'space' (32)"},
        {"uneven rows", uneven, "font.txt:"},
        {"glyph before height", "glyph A\n#\n", "font.txt:1: 'height' must come before"},
        {"duplicate glyph", full_font(1) + "glyph A\n#\n", "font.txt:"},
        {"not printable", "height 1\nglyph ab\n#\n", "font.txt:2: 'ab' is not a printable"},
        {"stray character", "height 1\nglyph A\n#x\n", "font.txt:3: glyph rows use only"},
    };
    for (const bad_source& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            parse_font_source(c.text, "font.txt");
            ADD_FAILURE() << "accepted";
        } catch (const art_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

}  // namespace
