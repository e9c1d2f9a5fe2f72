// The splash: one line for two seconds, or until a key or the mouse button.
#include "frontend/splash_scene.h"

#include <allegro.h>

#include "platform/platform.h"
#include "shell/flags.h"
#include "shell/input.h"
#include "shell/resources.h"

int splash_ticks = 0;

namespace {

const int splash_length = 120;

void enter()
{
    esc_latch = true;
    platform_discard_ticks();   // ticks piled up during start-up are not played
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
    if (splash_ticks > splash_length || input.mouse || input.any_key) {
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
