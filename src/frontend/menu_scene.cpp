// The title menu: Up and Down toggle, Space chooses and blinks, Esc leaves.
#include "frontend/menu_scene.h"

#include <allegro.h>

#include "music/music.h"
#include "shell/flags.h"
#include "shell/input.h"
#include "shell/resources.h"

int menu_selection = 0;
int menu_countdown = 0;
bool up_latch = false;
bool down_latch = false;
bool action_latch = false;

namespace {

const int blink_length = 40;
const int blank_from = 9;   // the last ticks of the blink show an empty screen

struct entry {
    const char *text;
    const char *selected_text;
    int y;
};
const entry entries[2] = {{" Start ", " START ", 420}, {" Exit ", " EXIT ", 440}};
const int entry_x = 110;

void enter()
{
    menu_countdown = 0;
    quit_requested = false;
    start_chosen = false;
    menu_selection = 0;
    // Keys still held from the previous scene count only once released.
    up_latch = down_latch = action_latch = esc_latch = true;
}

bool is_done()
{
    return (quit_requested || start_chosen) && menu_countdown == 0;
}

// Up and Down both toggle: with two entries they mean the same.
void handle_move_key(bool down, bool &latch)
{
    if (!down) {
        latch = false;
    } else if (!latch) {
        shuffle_ambient();
        menu_selection = (menu_selection + 1) % 2;
        latch = true;
    }
}

void update()
{
    if (menu_countdown > 0) {
        menu_countdown -= 1;
        return;
    }
    if (esc_pressed())
        quit_requested = true;
    esc_latch = input.esc;
    handle_move_key(input.up, up_latch);
    handle_move_key(input.down, down_latch);
    if (!input.space) {
        action_latch = false;
    } else if (!action_latch) {
        // The latch stays clear: Space still held when the blink ends
        // chooses again, as it always has.
        shuffle_ambient();
        if (menu_selection == 0)
            start_chosen = true;
        else
            quit_requested = true;
        menu_countdown = blink_length;
    }
}

void draw()
{
    clear_to_color(back_buffer, colour_background);
    if (menu_countdown >= 1 && menu_countdown <= blank_from)
        return;
    int white = makecol(255, 255, 255);
    textout_right_ex(back_buffer, game_font, "vexhold", 700, 10, white, -1);
    for (int i = 0; i < 2; ++i) {
        if (i != menu_selection)
            textout_ex(back_buffer, game_font, entries[i].text, entry_x, entries[i].y, white, -1);
        else if (menu_countdown % 2 == 0)
            textout_ex(back_buffer, game_font, entries[i].selected_text, entry_x, entries[i].y,
                       colour_background, white);
    }
}

} // namespace

const scene menu_scene = {"menu", enter, is_done, update, draw};
