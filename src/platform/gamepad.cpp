#include "platform/gamepad.h"

namespace {

bool leans_negative(int pos)
{
    return pos < -pad_dead_zone;
}

bool leans_positive(int pos)
{
    return pos > pad_dead_zone;
}

int axis_at(const int *pos, int axes, int index)
{
    return index >= 0 && index < axes ? pos[index] : 0;
}

bool button_at(const bool *buttons, int count, int index)
{
    return index >= 0 && index < count && buttons[index];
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
    input.any_key |= pad.first_button || pad.start || pad.back;
}

pad_layout pad_layout_from_codes(const unsigned char *axis_codes, int axes,
                                 const unsigned short *button_codes, int buttons)
{
    pad_layout layout;
    if (axes > 0) {
        layout.stick_x = layout.stick_y = -1;
        for (int i = 0; i < axes; ++i) {
            switch (axis_codes[i]) {
            case pad_code_stick_x: layout.stick_x = i; break;
            case pad_code_stick_y: layout.stick_y = i; break;
            case pad_code_hat_x: layout.hat_x = i; break;
            case pad_code_hat_y: layout.hat_y = i; break;
            default: break;   // triggers and the right stick rest off-centre or do nothing here
            }
        }
    }
    for (int i = 0; i < buttons; ++i) {
        if (button_codes[i] == pad_code_start)
            layout.start = i;
        else if (button_codes[i] == pad_code_back)
            layout.back = i;
    }
    return layout;
}

pad_state pad_state_from(const pad_layout &layout, const int *axis_pos, int axes,
                         const bool *buttons, int button_count)
{
    pad_state pad;
    pad.stick_x = axis_at(axis_pos, axes, layout.stick_x);
    pad.stick_y = axis_at(axis_pos, axes, layout.stick_y);
    pad.hat_x = axis_at(axis_pos, axes, layout.hat_x);
    pad.hat_y = axis_at(axis_pos, axes, layout.hat_y);
    pad.first_button = button_at(buttons, button_count, layout.first_button);
    pad.start = button_at(buttons, button_count, layout.start);
    pad.back = button_at(buttons, button_count, layout.back);
    return pad;
}
