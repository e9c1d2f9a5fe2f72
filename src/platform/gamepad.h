// A gamepad as the game reads it: the left stick and the d-pad walk and
// move the menu selection, the first button jumps and chooses, Start or Back
// is Esc. Pure functions, shared by the game's joystick reading and the
// replay tool's scripted pad.
#pragma once

#include "platform/platform.h"

// The controls the game uses, read from a pad.
struct pad_state {
    int stick_x = 0, stick_y = 0;   // left stick, -128 (left, up) to 128
    int hat_x = 0, hat_y = 0;       // the d-pad, same range
    bool first_button = false;
    bool start = false;
    bool back = false;
};

// How far a stick must lean before it counts, out of 128: a resting stick
// drifts, and a stick pushed sideways leans a little up or down too.
const int pad_dead_zone = 48;

// ORs the pad into the input of an update. Any pad button also counts as a
// key pressed, so a pad alone can end the splash.
void gamepad_to_input(const pad_state &pad, input_state &input);

// Where the controls sit among a joystick's axes and buttons (-1: absent).
struct pad_layout {
    int stick_x = 0, stick_y = 1;
    int hat_x = -1, hat_y = -1;
    int first_button = 0;
    int start = -1, back = -1;
};

// The Linux input event codes the layout looks for (the kernel's ABI;
// joystick_device.cpp checks them against its headers, which the platforms
// without Linux's headers never include).
const int pad_code_stick_x = 0x00;   // ABS_X
const int pad_code_stick_y = 0x01;   // ABS_Y
const int pad_code_hat_x = 0x10;     // ABS_HAT0X
const int pad_code_hat_y = 0x11;     // ABS_HAT0Y
const int pad_code_back = 0x13a;     // BTN_SELECT
const int pad_code_start = 0x13b;    // BTN_START

// The layout from the Linux joystick device's maps: the input event code of
// each axis and button, in order. Without maps (count 0) the first two axes
// are the stick and the first button is the only one known.
pad_layout pad_layout_from_codes(const unsigned char *axis_codes, int axes,
                                 const unsigned short *button_codes, int buttons);

// The layout of joystick `index` as its Linux device (/dev/input/jsN) maps
// it; the default layout when the device or its maps cannot be read.
pad_layout joystick_device_layout(int index);

// The controls from every axis position (-128 to 128) and button, in order.
pad_state pad_state_from(const pad_layout &layout, const int *axis_pos, int axes,
                         const bool *buttons, int button_count);
