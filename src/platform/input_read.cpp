#include "platform/input_read.h"

#include <allegro.h>

void read_allegro_input(input_state &input)
{
    poll_mouse();
    input.esc = key[KEY_ESC];
    input.space = key[KEY_SPACE];
    input.left = key[KEY_LEFT];
    input.right = key[KEY_RIGHT];
    input.up = key[KEY_UP];
    input.down = key[KEY_DOWN];
    // The key buffer is never emptied, so a key pressed during loading counts.
    input.any_key = keypressed();
    input.mouse = mouse_b & 1;
}
