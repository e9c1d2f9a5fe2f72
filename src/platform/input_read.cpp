#include "platform/input_read.h"

#include <allegro.h>

#include "platform/key_taps.h"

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

void take_input_taps(input_state &input)
{
    input.esc = tap_take(KEY_ESC, input.esc);
    input.space = tap_take(KEY_SPACE, input.space);
    input.left = tap_take(KEY_LEFT, input.left);
    input.right = tap_take(KEY_RIGHT, input.right);
    input.up = tap_take(KEY_UP, input.up);
    input.down = tap_take(KEY_DOWN, input.down);
    input.mouse = tap_take(tap_slot_mouse, input.mouse);
}
