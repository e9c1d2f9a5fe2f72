// The gamepad as the game reads it: the controls to keys.
#include <gtest/gtest.h>

#include "platform/gamepad.h"

namespace {

// Names the inputs in a fixed order, each followed by a space, so expected strings end in a space
// and an empty one means nothing is held.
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

// The builders set only their own controls; the others keep the defaults of pad_state, which the
// first case below expects to press nothing.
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
    // A direction needs more than pad_dead_zone: exactly that value gives nothing, one step beyond
    // gives the key, and both axes may count at once. Buttons also set any_key, as a key press
    // would, while directions do not.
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
        // Starts empty for each case, since the pad only adds to what is there.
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
    // Stick left against a held Right leaves both set: neither cancels the other.
    gamepad_to_input(stick(-128, 0), in);
    EXPECT_EQ(held(in), "space left right mouse ");
}

} // namespace
