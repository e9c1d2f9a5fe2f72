// The pictures, font, buffers and colours every scene draws with.
#include "shell/resources.h"

#include "shell/picture_check.h"
#include "platform/file_bytes.h"
#include "platform/startup_failure.h"

BITMAP *back_buffer = nullptr;
BITMAP *tile_sheet = nullptr;
BITMAP *player_sheet = nullptr;
BITMAP *vignette_sheet = nullptr;
BITMAP *item_image = nullptr;
FONT *game_font = nullptr;
BITMAP *level_layer = nullptr;
BITMAP *overlay_layer = nullptr;

int colour_mask = 0;
int colour_black = 0;
int colour_white = 0;
int colour_background = 0;

namespace {

// The smallest size of each picture that the game still draws from.
struct picture_need {
    BITMAP **handle;
    const char *path;
    int min_w, min_h;
    const char *what;
};

const picture_need pictures[] = {
    {&tile_sheet, "bmp/leveltiles.bmp", 91, 78, "37 tiles of 13x13, 7 to a row"},
    {&player_sheet, "bmp/playersprite.bmp", 40, 16, "8 frames of 5x8 in 2 rows"},
    {&vignette_sheet, "bmp/vignettes.bmp", 187, 14, "17 cells of 11x14"},
    {&item_image, "bmp/box.bmp", 3, 3, "a 3x3 item"},
};

const char *const font_path = "bmp/font.pcx";

// Loads one picture or ends start-up naming the file and what is wrong.
BITMAP *load_picture(const picture_need &need)
{
    if (file_missing(need.path))
        startup_failed("%s: file not found (run the game from the folder that holds bmp/ and xm/)",
                       need.path);
    // Allegro trusts headers: a damaged one can crash it or stall start-up.
    if (const char *problem = picture_file_problem(need.path))
        startup_failed("%s: not a picture Allegro can read (%s)", need.path, problem);
    BITMAP *picture = load_bitmap(need.path, nullptr);
    if (!picture)
        startup_failed("%s: not a picture Allegro can read", need.path);
    if (picture->w < need.min_w || picture->h < need.min_h) {
        int w = picture->w, h = picture->h;
        destroy_bitmap(picture);
        startup_failed("%s: %dx%d pixels, too small for %s (%dx%d)", need.path, w, h,
                       need.what, need.min_w, need.min_h);
    }
    return picture;
}

// Loads the font or ends start-up: a failure must not look like success.
FONT *load_game_font()
{
    if (file_missing(font_path))
        startup_failed("%s: file not found (run the game from the folder that holds bmp/ and xm/)",
                       font_path);
    if (const char *problem = picture_file_problem(font_path))
        startup_failed("%s: not a bitmap font Allegro can read (%s)", font_path, problem);
    // Glyph k of the picture is character 32 + k, and the loader crashes on
    // a picture with no glyph boxes at all, so they are counted first.
    int glyphs = font_glyph_boxes(font_path);
    if (glyphs < '~' - ' ' + 1)
        startup_failed("%s: %d glyphs, the game's texts need 95 (characters 32 to 126)",
                       font_path, glyphs);
    FONT *font = load_bitmap_font(font_path, nullptr, nullptr);
    if (!font)
        startup_failed("%s: not a bitmap font Allegro can read", font_path);
    return font;
}

} // namespace

void make_colours_and_buffers()
{
    colour_mask = makecol(255, 0, 255);
    colour_black = makecol(0, 0, 0);
    colour_white = makecol(255, 255, 255);
    colour_background = makecol(177, 228, 139);

    back_buffer = create_bitmap(800, 600);
    level_layer = create_bitmap(800, 600);
    overlay_layer = create_bitmap(800, 600);
    if (!back_buffer || !level_layer || !overlay_layer)
        startup_failed("out of memory for the 800x600 drawing buffers");
    clear_to_color(overlay_layer, colour_mask);
}

void load_resources()
{
    make_colours_and_buffers();
    for (const picture_need &need : pictures)
        *need.handle = load_picture(need);
    game_font = load_game_font();
}
