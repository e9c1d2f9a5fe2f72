#include "shell/flags.h"

#include <allegro.h>

bool quit_requested = false;
bool scene_finished = false;
bool start_chosen = false;
bool esc_latch = false;

bool esc_pressed()
{
    return key[KEY_ESC] && !esc_latch;
}
