// The game's platform, input side: the keyboard, mouse and gamepad of this
// update, each read once at its top.
#include "platform/platform.h"

#include <allegro.h>

#include "platform/desktop/allegro_platform.h"
#include "platform/gamepad.h"
#include "platform/input_read.h"
#include "platform/key_taps.h"
#include "platform/record/session_record.h"

namespace {

void (*chained_key_callback)(int scancode) = nullptr;
void (*chained_mouse_callback)(int flags) = nullptr;

// On the input thread, for every press and release (bit 7 set).
void note_key_event(int scancode)
{
    if (!(scancode & 0x80))
        tap_note_press(scancode);
    // A playback reads the player's keys only in updates, and it may wait
    // long for a recorded pass to come due: the player's Esc ends it now.
    if (scancode == KEY_ESC && !platform_settings.play_path.empty())
        platform_request_stop(0);
    if (chained_key_callback)
        chained_key_callback(scancode);
}

void note_mouse_event(int flags)
{
    if (flags & MOUSE_FLAG_LEFT_DOWN)
        tap_note_press(tap_slot_mouse);
    if (chained_mouse_callback)
        chained_mouse_callback(flags);
}

// The keys and the mouse button as they stand, plus whatever was pressed
// and released again since the last update.
void read_keys_and_taps(input_state &input)
{
    read_allegro_input(input);
    take_input_taps(input);
}

bool pad_present = false;
pad_layout pad_controls;

// Allegro groups the axes into sticks in device order; the layout counts
// them flat.
void read_gamepad(input_state &input)
{
    if (!pad_present)
        return;
    poll_joystick();
    const JOYSTICK_INFO &j = joy[0];
    int axis_pos[MAX_JOYSTICK_STICKS * MAX_JOYSTICK_AXIS];
    int axes = 0;
    for (int s = 0; s < j.num_sticks; ++s)
        for (int a = 0; a < j.stick[s].num_axis; ++a)
            axis_pos[axes++] = j.stick[s].axis[a].pos;
    bool buttons[MAX_JOYSTICK_BUTTONS];
    for (int b = 0; b < j.num_buttons; ++b)
        buttons[b] = j.button[b].b;
    gamepad_to_input(pad_state_from(pad_controls, axis_pos, axes, buttons, j.num_buttons), input);
}

} // namespace

void input_install_tap_latch()
{
    chained_key_callback = keyboard_lowlevel_callback;
    keyboard_lowlevel_callback = note_key_event;
    chained_mouse_callback = mouse_callback;
    mouse_callback = note_mouse_event;
}

void input_install_gamepad()
{
    // No joystick is the usual case and no error: the keyboard is enough.
    if (install_joystick(JOY_TYPE_AUTODETECT) != 0 || num_joysticks < 1) {
        allegro_error[0] = '\0';
        return;
    }
    pad_present = true;
    pad_controls = joystick_device_layout(0);
}

void platform_read_input(input_state &input)
{
    read_keys_and_taps(input);
    read_gamepad(input);
    std::lock_guard<std::timed_mutex> hold(session_guard);
    session_input(input);
}
