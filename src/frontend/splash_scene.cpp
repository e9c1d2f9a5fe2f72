// The splash: one line for two seconds, or until a key or the mouse button.
#include "frontend/splash_scene.h"

#include <allegro.h>

#include "shell/flags.h"
#include "shell/resources.h"

int splash_ticks = 0;

namespace {

const int splash_length = 120;

void enter()
{
    esc_latch = true;
    tick_counter.store(0);   // ticks piled up during start-up are not played
    splash_ticks = 0;
    scene_finished = false;
}

bool is_done()
{
    return scene_finished || quit_requested;
}

void update()
{
    splash_ticks += 1;
    // The key buffer is never emptied, so a key pressed during loading counts.
    if (splash_ticks > splash_length || (mouse_b & 1) || keypressed()) {
        position_mouse(400, 200);
        scene_finished = true;
    }
}

void draw()
{
    clear_to_color(back_buffer, colour_background);
    textout_centre_ex(back_buffer, game_font, "quellmark presents", 160, 40, colour_white, -1);
}

} // namespace

const scene splash_scene = {"splash", enter, is_done, update, draw};
