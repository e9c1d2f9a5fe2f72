#include "platform/input_read.h"

#include <allegro.h>

#include "platform/game_keys.h"
#include "platform/key_taps.h"

void read_allegro_input(input_state &input)
{
    poll_mouse();
    for (const game_key &k : game_keys)
        input.*k.held = key[k.scancode];
    // The key buffer is never emptied, so a key pressed during loading counts.
    input.any_key = keypressed();
    input.mouse = mouse_b & 1;
}

void take_input_taps(input_state &input)
{
    for (const game_key &k : game_keys)
        input.*k.held = tap_take(k.scancode, input.*k.held);
    input.mouse = tap_take(tap_slot_mouse, input.mouse);
}
