// The gamepad as the game reads it: the controls to keys, and which axes
// and buttons of a Linux joystick are which.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include "platform/gamepad.h"

namespace {

std::string held(const input_state &in)
{
    std::string s;
    if (in.esc) s += "esc ";
    if (in.space) s += "space ";
    if (in.left) s += "left ";
    if (in.right) s += "right ";
    if (in.up) s += "up ";
    if (in.down) s += "down ";
    if (in.any_key) s += "any ";
    if (in.mouse) s += "mouse ";
    return s;
}

pad_state stick(int x, int y)
{
    pad_state p;
    p.stick_x = x;
    p.stick_y = y;
    return p;
}

pad_state hat(int x, int y)
{
    pad_state p;
    p.hat_x = x;
    p.hat_y = y;
    return p;
}

pad_state buttons(bool first, bool start, bool back)
{
    pad_state p;
    p.first_button = first;
    p.start = start;
    p.back = back;
    return p;
}

TEST(gamepad, controls_become_keys_past_the_dead_zone)
{
    const struct {
        pad_state pad;
        const char *keys;
    } cases[] = {
        {pad_state{}, ""},
        {stick(-128, 0), "left "},
        {stick(128, 0), "right "},
        {stick(0, -128), "up "},
        {stick(0, 128), "down "},
        {stick(-pad_dead_zone, pad_dead_zone), ""},          // the edge still rests
        {stick(-pad_dead_zone - 1, pad_dead_zone + 1), "left down "},
        {stick(120, -30), "right "},                          // sideways with a little lean
        {hat(-128, 0), "left "},
        {hat(0, 128), "down "},
        {buttons(true, false, false), "space any "},
        {buttons(false, true, false), "esc any "},
        {buttons(false, false, true), "esc any "},
    };
    for (const auto &c : cases) {
        input_state in{};
        gamepad_to_input(c.pad, in);
        EXPECT_EQ(held(in), c.keys) << "stick " << c.pad.stick_x << "," << c.pad.stick_y
                                    << " hat " << c.pad.hat_x << "," << c.pad.hat_y;
    }
}

TEST(gamepad, pad_adds_to_the_keys_and_never_releases_them)
{
    input_state in{};
    in.right = in.space = in.mouse = true;
    gamepad_to_input(stick(-128, 0), in);
    EXPECT_EQ(held(in), "space left right mouse ");
}

TEST(gamepad, layout_from_the_device_maps_skips_triggers_and_the_right_stick)
{
    // An Xbox-style pad: sticks, triggers resting at one end, a d-pad last.
    const unsigned char axes[] = {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y};
    const unsigned short btns[] = {BTN_A, BTN_B, BTN_X, BTN_Y, BTN_TL, BTN_TR, BTN_SELECT, BTN_START,
                                   BTN_MODE};
    pad_layout l = pad_layout_from_codes(axes, 8, btns, 9);
    EXPECT_EQ(l.stick_x, 0);
    EXPECT_EQ(l.stick_y, 1);
    EXPECT_EQ(l.hat_x, 6);
    EXPECT_EQ(l.hat_y, 7);
    EXPECT_EQ(l.first_button, 0);
    EXPECT_EQ(l.back, 6);
    EXPECT_EQ(l.start, 7);

    // Triggers at rest (-128) and the right stick pushed move nothing.
    const int pos[] = {0, 0, -128, 128, 128, -128, 0, -128};
    bool pressed[9] = {};
    pressed[7] = true;
    input_state in{};
    gamepad_to_input(pad_state_from(l, pos, 8, pressed, 9), in);
    EXPECT_EQ(held(in), "esc up any ");
}

TEST(gamepad, without_maps_the_first_axes_are_the_stick_and_nothing_is_esc)
{
    pad_layout l = pad_layout_from_codes(nullptr, 0, nullptr, 0);
    const int pos[] = {128, 0, -128, -128};
    bool pressed[10] = {true, false, false, false, false, false, true, true, true, true};
    input_state in{};
    gamepad_to_input(pad_state_from(l, pos, 4, pressed, 10), in);
    EXPECT_EQ(held(in), "space right any ");
}

TEST(gamepad, a_pad_with_fewer_axes_or_buttons_than_the_layout_names_reads_them_as_rest)
{
    const unsigned char axes[] = {ABS_HAT0X, ABS_HAT0Y};
    const unsigned short btns[] = {BTN_START};
    pad_layout l = pad_layout_from_codes(axes, 2, btns, 1);
    EXPECT_EQ(l.stick_x, -1);
    const int pos[] = {128};
    bool pressed[1] = {false};
    input_state in{};
    gamepad_to_input(pad_state_from(l, pos, 1, pressed, 0), in);   // axis 1, button 0 absent
    EXPECT_EQ(held(in), "right ");
}

} // namespace
