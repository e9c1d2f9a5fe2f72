/*
 * Builds the small pictures and the memory-only Allegro set-up that unit tests draw with, so that
 * a test can recognise a drawn part by its colour. headless_setup must come first: it fills the
 * shared resource handles, painting the sheets with the same colour formulas that tests later ask
 * for. release_all_input puts shared input and flags back to rest, and run_update reads input
 * afresh before it updates a scene.
 */
#include "test_support.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "level/level_build.h"
#include "level/tile_classes.h"
#include "platform/input_read.h"
#include "shell/flags.h"
#include "shell/scene.h"
#include "shell/input.h"
#include "shell/resources.h"

namespace {

BITMAP *make_tile_sheet()
{
    BITMAP *sheet = create_bitmap(91, 78);
    for (int id = 1; id <= 42; ++id) {
        // Ids start at 1 and run seven to a row: id 9 gives x = 8 % 7 * 13 = 13 and y = 8 / 7 * 13
        // = 13.
        int x = (id - 1) % 7 * 13, y = (id - 1) / 7 * 13;
        rectfill(sheet, x, y, x + 12, y + 12, tile_colour(id));
        if (tile_is_masked(id))
            rectfill(sheet, x, y, x + 5, y + 12, colour_mask);
    }
    return sheet;
}

BITMAP *make_vignette_sheet()
{
    BITMAP *sheet = create_bitmap(187, 14);
    clear_to_color(sheet, colour_mask);
    // Each cell: a 5x10 body in its own colour, mask around it.
    for (int cell = 0; cell < 17; ++cell)
        rectfill(sheet, cell * 11 + 3, 2, cell * 11 + 7, 11, vignette_cell_colour(cell));
    return sheet;
}

BITMAP *make_player_sheet()
{
    BITMAP *sheet = create_bitmap(40, 16);
    clear_to_color(sheet, colour_mask);
    for (int facing = 0; facing < 2; ++facing)
        for (int frame = 0; frame < 8; ++frame)
            rectfill(sheet, frame * 5 + 1, facing * 8, frame * 5 + 3, facing * 8 + 7,
                     makecol(40 + frame * 20, facing ? 200 : 100, 60));
    return sheet;
}

} // namespace

// Red reaches 252 at id 42, the last tile of the sheet; id 43 would take it past 255.
int tile_colour(int id)
{
    return makecol(id * 6, 255 - id * 5, (id * 37) % 200 + 20);
}

int vignette_cell_colour(int cell)
{
    return makecol(20 + cell * 13, 10 + cell * 7, 250 - cell * 11);
}

void headless_setup()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    install_allegro(SYSTEM_NONE, &errno, std::atexit);
    // The depth comes before any bitmap or colour is made, since create_bitmap and makecol both
    // follow the current depth.
    set_color_depth(32);
    screen = create_bitmap(800, 600);
    make_colours_and_buffers();
    tile_sheet = make_tile_sheet();
    player_sheet = make_player_sheet();
    vignette_sheet = make_vignette_sheet();
    item_image = create_bitmap(3, 3);
    clear_to_color(item_image, makecol(250, 200, 0));
    game_font = font;
    build_level();
}

void run_update(const scene &s)
{
    read_allegro_input(input);
    s.update();
}

void release_all_input()
{
    for (int i = 0; i < KEY_MAX; ++i)
        key[i] = 0;
    clear_keybuf();
    mouse_b = 0;
    input = input_state{};
    quit_requested = scene_finished = start_chosen = esc_latch = false;
}

int count_colour(BITMAP *bitmap, int x, int y, int w, int h, int colour)
{
    int n = 0;
    // getpixel gives -1 outside the bitmap, so a region hanging over the edge counts only its
    // inside part.
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            n += getpixel(bitmap, column, row) == colour;
    return n;
}

std::string rgb_of(int c)
{
    return std::to_string(getr32(c)) + "," + std::to_string(getg32(c)) + "," +
           std::to_string(getb32(c));
}

std::string rgb_at(BITMAP *bitmap, int x, int y)
{
    return rgb_of(getpixel(bitmap, x, y));
}
