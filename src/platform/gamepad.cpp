/*
 * ORs the pad into the input flags, so it has to run after read_allegro_input, which assigns them;
 * a resting pad releases no held key.
 */
#include "platform/gamepad.h"

namespace {

bool leans_negative(int pos)
{
    // Strict comparison: -48 still rests, -49 counts.
    return pos < -pad_dead_zone;
}

bool leans_positive(int pos)
{
    return pos > pad_dead_zone;
}

} // namespace

void gamepad_to_input(const pad_state &pad, input_state &input)
{
    input.left |= leans_negative(pad.stick_x) || leans_negative(pad.hat_x);
    input.right |= leans_positive(pad.stick_x) || leans_positive(pad.hat_x);
    input.up |= leans_negative(pad.stick_y) || leans_negative(pad.hat_y);
    input.down |= leans_positive(pad.stick_y) || leans_positive(pad.hat_y);
    input.space |= pad.first_button;
    input.esc |= pad.start || pad.back;
    // Directions are left out: leaning the stick alone does not set any_key.
    input.any_key |= pad.first_button || pad.start || pad.back;
}
