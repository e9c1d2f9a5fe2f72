// A gamepad as the game reads it: the left stick and the d-pad walk and
// move the menu selection, the first button jumps and chooses, Start or Back
// is Esc. Pure, shared by the desktop's game controllers, the page's
// gamepad and the replay tool's scripted pad.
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
