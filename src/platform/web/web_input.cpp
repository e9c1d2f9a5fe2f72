// The web platform, input side: the page queues its key, mouse and touch
// events as they come; the top of each update takes them in order into
// Allegro's key array and key buffer, as the keyboard thread does on the
// desktop, so a key down and up again between two updates still acts once.
#include "platform/platform.h"

#include <allegro.h>
#include <emscripten.h>

#include "platform/game_keys.h"
#include "platform/gamepad.h"
#include "platform/input_read.h"
#include "platform/key_taps.h"
#include "platform/record/session_record.h"

extern "C" {
// From web_library.js: the events queued since the last call, each
// `control * 2 + down`, at most `room` of them.
int web_take_events(int *into, int room);
// The first standard gamepad: stick x, y (-128 to 128), d-pad x, y, the
// bottom face button, Start, Back. False without one (or without focus).
int web_read_pad(int *into);
}

namespace {

// The page's controls: the game's six keys in their order (the page reads
// their codes through web_page_code), any other key (it only ends the
// splash), the mouse or a touch.
const int other_control = game_key_count;
const int pointer_control = game_key_count + 1;

void apply_event(int event)
{
    int which = event / 2;
    bool down = event % 2;
    if (which == pointer_control) {
        mouse_b = down ? 1 : 0;
        if (down)
            tap_note_press(tap_slot_mouse);
        return;
    }
    if (which < 0 || which > other_control)
        return;
    int scancode = which == other_control ? KEY_A : game_keys[which].scancode;
    int ascii = which == other_control ? 'a' : game_keys[which].ascii;
    // A key that goes down also enters the key buffer, as a real keyboard's would.
    if (down && !key[scancode])
        simulate_keypress(scancode << 8 | ascii);
    key[scancode] = down;
    if (down)
        tap_note_press(scancode);
}

void take_page_events()
{
    int events[64];
    int n;
    do {
        n = web_take_events(events, 64);
        for (int i = 0; i < n; ++i)
            apply_event(events[i]);
    } while (n == 64);
}

void read_page_pad(input_state &input)
{
    int p[7];
    if (!web_read_pad(p))
        return;
    pad_state pad;
    pad.stick_x = p[0];
    pad.stick_y = p[1];
    pad.hat_x = p[2];
    pad.hat_y = p[3];
    pad.first_button = p[4];
    pad.start = p[5];
    pad.back = p[6];
    gamepad_to_input(pad, input);
}

} // namespace

// The page numbers its controls by this list: key `index`'s
// KeyboardEvent.code, null past the last.
extern "C" EMSCRIPTEN_KEEPALIVE const char *web_page_code(int index)
{
    return index >= 0 && index < game_key_count ? game_keys[index].page_code : nullptr;
}

void platform_read_input(input_state &input)
{
    take_page_events();
    read_allegro_input(input);
    take_input_taps(input);
    read_page_pad(input);
    session_input(input);
}
