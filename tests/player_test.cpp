// Player movement, tick by tick, against the real level grids.
#include <gtest/gtest.h>

#include <algorithm>

#include "level/play_scene.h"
#include "level/player.h"
#include "music/music.h"
#include "platform/input_read.h"
#include "shell/input.h"
#include "test_support.h"

namespace {

// A player as at program start, placed at (x, y).
void place(int x, int y)
{
    // The player, the latches and the countdown are globals that outlive a test, so they are put
    // back here; a leftover one would change the next test's first update.
    headless_setup();
    release_all_input();
    player = player_record{};
    jump_latch = head_bump = false;
    hazard_countdown = walk_ticks = 0;
    for (bool &t : item_taken)
        t = true;   // keep pickups out of the way
    player.x = x;
    player.y = y;
}

void hold(int scancode, bool down)
{
    // Writing key alone is not enough: read_allegro_input carries the change into input before the
    // next update.
    key[scancode] = down;
    read_allegro_input(input);
}

// Holds Space for `held` ticks from a standing start and returns the height.
int rise_for(int held)
{
    // y grows downwards, so the top of the jump is the smallest y seen. 200 ticks leave time to
    // land even after the longest hold of 100.
    place(start_x, start_y);
    int top = player.y;
    for (int tick = 0; tick < 200; ++tick) {
        hold(KEY_SPACE, tick < held);
        player_update(player);
        top = std::min(top, static_cast<int>(player.y));
    }
    EXPECT_EQ(player.y, start_y) << "landed again";
    return start_y - top;
}

TEST(player, jump_height_depends_on_how_long_space_is_held)
{
    const struct {
        int held, rise;
    } cases[] = {{1, 37}, {2, 38}, {9, 45}, {10, 46}, {11, 45}, {12, 45}, {100, 45}};
    // Up to ten ticks the rows fit 36 plus the ticks held: 1 gives 37, 10 gives 46. From 11 on
    // they stay at 45, so the rows 9 to 12 pin the turning point.
    for (auto c : cases)
        EXPECT_EQ(rise_for(c.held), c.rise) << "Space held " << c.held << " ticks";
}

TEST(player, space_held_through_landing_does_not_jump_again)
{
    place(start_x, start_y);
    hold(KEY_SPACE, true);
    int rises = 0, last_y = player.y;
    for (int tick = 0; tick < 300; ++tick) {
        player_update(player);
        // Counts take-offs, not rising ticks: the player must be higher now and have stood on the
        // floor one update earlier.
        rises += player.y < last_y && last_y == start_y;
        last_y = player.y;
    }
    EXPECT_EQ(rises, 1);
    EXPECT_EQ(player.y, start_y);
    hold(KEY_SPACE, false);
    player_update(player);
    hold(KEY_SPACE, true);
    player_update(player);
    EXPECT_EQ(player.y, start_y - 1) << "a fresh press jumps";
}

TEST(player, space_pressed_in_the_air_does_not_jump_on_landing)
{
    // Five ticks of falling bring y from 540 to 545, hence the bound below. The floor holds the
    // player at 45 * 13 - 8 = 577, 32 ticks further, so the rest of the 80 ticks show that the
    // held key does nothing after landing.
    place(200, 540);   // above the floor of row 45
    for (int tick = 0; tick < 5; ++tick)
        player_update(player);
    hold(KEY_SPACE, true);   // pressed while falling, held on
    for (int tick = 0; tick < 80; ++tick) {
        player_update(player);
        ASSERT_GE(player.y, 545) << "never rises";
    }
    EXPECT_EQ(player.y, start_y);
}

struct collide_case {
    const char *what;
    int x, y;
    int want_x, want_y;
    bool want_collided, want_head_bump;
};

TEST(player, collide_pushes_out_of_rock)
{
    // Cells are 13 pixels wide and high, and a push ends at a cell border. y 402 is the last pixel
    // of row 30, so the head goes to 31 * 13 = 403; x 608 lies in column 46, so the player goes to
    // 47 * 13 = 611.
    const collide_case cases[] = {
        {"free air", 100, 100, 100, 100, false, false},
        {"head under rock, both columns", 650, 402, 650, 403, true, true},
        {"left column under rock, next column free", 608, 415, 611, 415, true, false},
        {"right column into rock", 543, 405, 541, 405, true, false},
        {"left of screen", -1, 100, 0, 100, true, false},
        {"right limit is 788", 789, 100, 788, 100, true, false},
        {"above the screen", 100, -1, 100, 0, true, false},
        {"below the screen", 100, 593, 100, 592, true, false},
    };
    for (const collide_case &k : cases) {
        SCOPED_TRACE(k.what);
        // Clears head_bump, which would otherwise carry over from the head case into the next one.
        place(0, 0);
        std::int32_t x = k.x, y = k.y;
        EXPECT_EQ(player_collide(x, y), k.want_collided);
        EXPECT_EQ(x, k.want_x);
        EXPECT_EQ(y, k.want_y);
        EXPECT_EQ(head_bump, k.want_head_bump);
    }
}

TEST(player, head_bump_ends_the_rise_on_the_next_tick)
{
    place(650, 420);   // under the rock ledge of row 30, in the cave
    player.jump_timer = 30;
    player.jump_released = true;
    int ticks = 0;
    while (!head_bump && ticks++ < 40)
        player_update(player);
    ASSERT_TRUE(head_bump);
    EXPECT_EQ(player.y, 403);
    // head_bump hands the bump from one update to the next, and this second update clears the
    // timer and starts the fall.
    player_update(player);
    EXPECT_EQ(player.jump_timer, 0);
    EXPECT_EQ(player.y, 404) << "falls at once";
}

TEST(player, edges_hold_the_player_and_show_frame_0)
{
    place(0, start_y);
    player.frame = 3;
    hold(KEY_LEFT, true);
    player_update(player);
    EXPECT_EQ(player.x, 0);
    EXPECT_EQ(player.frame, 0);

    place(max_x, 500);   // open air over the right edge, nothing below
    hold(KEY_RIGHT, true);
    for (int tick = 0; tick < 200; ++tick)
        player_update(player);
    EXPECT_EQ(player.x, max_x);
    EXPECT_EQ(player.y, max_y);
    EXPECT_EQ(player.frame, 0);
    EXPECT_FALSE(player_on_ground(player)) << "the bottom is not ground";
}

TEST(player, walking_off_a_ledge_falls_one_pixel_per_tick)
{
    place(200, 109);   // on the ledge of row 9, which ends at column 15
    hold(KEY_RIGHT, true);
    int x = player.x, y = player.y;
    bool fell = false;
    // Column 15 ends at pixel 207 and the feet test x + 1, so x 206 still holds and the seventh
    // tick, at 207, falls. The later ticks check that walking goes on at the same pace in the air.
    for (int tick = 0; tick < 20; ++tick) {
        player_update(player);
        EXPECT_EQ(player.x, x + 1);
        EXPECT_LE(player.y - y, 1);
        fell |= player.y > y;
        x = player.x;
        y = player.y;
    }
    EXPECT_TRUE(fell);
}

TEST(player, walking_animates_every_five_ticks)
{
    place(start_x, start_y);
    hold(KEY_RIGHT, true);
    int frames[15];
    // Entry i is the frame after i + 1 updates, so the change on the fifth update shows first in
    // frames[4].
    for (int &f : frames) {
        player_update(player);
        f = player.frame;
    }
    EXPECT_EQ(frames[3], 0);
    EXPECT_EQ(frames[4], 1);
    EXPECT_EQ(frames[9], 2);
    EXPECT_EQ(frames[14], 3);
}

TEST(player, falling_into_spikes_ends_the_run_sixty_ticks_later)
{
    place(418, 500);   // above the pit of column 32
    int ticks = 0;
    while (hazard_countdown == 0 && ticks++ < 200)
        ASSERT_FALSE(player_update(player));
    EXPECT_EQ(player.y, 575);
    EXPECT_EQ(hazard_countdown, 60);
    hold(KEY_LEFT, true);   // keys do nothing while dying
    // The countdown stands at 60, so updates 1 to 59 return false and the 60th returns true.
    for (int tick = 1; tick < 60; ++tick)
        ASSERT_FALSE(player_update(player)) << tick;
    EXPECT_EQ(player.x, 418);
    EXPECT_EQ(player.y, 575);
    EXPECT_TRUE(player_update(player));
}

TEST(player, rising_through_spikes_starts_nothing)
{
    // Two pixels up is y 575, where a falling player starts the countdown, so the direction makes
    // the difference.
    place(418, 577);   // standing on the platform under the spikes
    hold(KEY_SPACE, true);
    for (int tick = 0; tick < 20; ++tick)
        player_update(player);
    EXPECT_LT(player.y, 575);
    EXPECT_EQ(hazard_countdown, 0);
}

TEST(player, reset_keeps_a_rise_under_way)
{
    place(300, 300);
    player.jump_timer = 20;
    player.facing = true;
    player.frame = 4;
    hazard_countdown = 7;
    jump_latch = true;
    player_reset(player);
    EXPECT_EQ(player.x, start_x);
    EXPECT_EQ(player.y, start_y);
    EXPECT_EQ(player.jump_timer, 20);
    EXPECT_TRUE(player.facing);
    EXPECT_EQ(hazard_countdown, 0);
    EXPECT_FALSE(jump_latch);
    // No key is held, so only the kept jump_timer can lift the player off the floor here.
    player_update(player);
    EXPECT_EQ(player.y, start_y - 1) << "the rise goes on";
}

TEST(player, starts_standing)
{
    place(0, 0);
    player_reset(player);
    EXPECT_TRUE(player_on_ground(player));
    // start_y is exactly the height at which the feet rest on the floor, so an update must not
    // move the player.
    player_update(player);
    EXPECT_EQ(player.y, start_y);
}

} // namespace
