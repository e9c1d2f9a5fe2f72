// Presses shorter than an update: noted on the input thread, taken once.
#include <gtest/gtest.h>

#include <allegro.h>

#include "platform/key_taps.h"

namespace {

TEST(key_taps, a_tap_between_updates_counts_for_exactly_one_update)
{
    tap_clear_all();
    tap_note_press(KEY_ESC);           // down and up again before the update
    EXPECT_TRUE(tap_take(KEY_ESC, false));
    EXPECT_FALSE(tap_take(KEY_ESC, false)) << "the next update sees it released";
    EXPECT_FALSE(tap_take(KEY_SPACE, false)) << "other keys are untouched";
}

TEST(key_taps, held_keys_read_as_held_and_a_press_while_held_is_not_kept)
{
    tap_clear_all();
    EXPECT_TRUE(tap_take(KEY_LEFT, true));
    tap_note_press(KEY_LEFT);          // pressed, still down at the update
    EXPECT_TRUE(tap_take(KEY_LEFT, true));
    EXPECT_FALSE(tap_take(KEY_LEFT, false)) << "released: no press left over";
}

TEST(key_taps, mouse_button_has_its_own_slot_and_bad_slots_are_ignored)
{
    tap_clear_all();
    tap_note_press(tap_slot_mouse);
    tap_note_press(-1);
    tap_note_press(tap_slot_mouse + 1);
    EXPECT_FALSE(tap_take(tap_slot_mouse - 1, false));
    EXPECT_TRUE(tap_take(tap_slot_mouse, false));
    EXPECT_FALSE(tap_take(-1, false));
    EXPECT_TRUE(tap_take(tap_slot_mouse + 1, true));
}

} // namespace
