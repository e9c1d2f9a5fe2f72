// The play scene: its trace, Esc, items, the counter and the exit.
#include <gtest/gtest.h>

#include <string>

#include "level/play_scene.h"
#include "level/player.h"
#include "shell/flags.h"
#include "shell/resources.h"
#include "test_support.h"

namespace {

void enter_fresh_run()
{
    headless_setup();
    release_all_input();
    player = player_record{};
    head_bump = false;
    play_scene.enter();
}

// Runs `ticks` updates and returns what they wrote to standard output.
std::string trace_of(int ticks)
{
    testing::internal::CaptureStdout();
    for (int i = 0; i < ticks; ++i)
        run_update(play_scene);
    return testing::internal::GetCapturedStdout();
}

TEST(play_scene, fresh_esc_writes_its_trace_and_ends_the_run)
{
    enter_fresh_run();
    EXPECT_EQ(trace_of(1), "quitting0\n");
    key[KEY_ESC] = 1;
    EXPECT_EQ(trace_of(1), "quitting0\nescpressed0\nquitting\n");
    EXPECT_TRUE(play_scene.is_done());
    // Further ticks of the same pass: the latch is never set by the run.
    EXPECT_EQ(trace_of(1), "quitting1\nescpressed0\nquitting\n");
}

TEST(play_scene, esc_held_from_before_the_run_waits_for_a_release)
{
    headless_setup();
    release_all_input();
    key[KEY_ESC] = 1;
    play_scene.enter();
    EXPECT_EQ(trace_of(2), "quitting0\nescpressed1\nquitting0\nescpressed1\n");
    EXPECT_FALSE(play_scene.is_done());
    key[KEY_ESC] = 0;
    EXPECT_EQ(trace_of(1), "quitting0\n");
    key[KEY_ESC] = 1;
    EXPECT_EQ(trace_of(1), "quitting0\nescpressed0\nquitting\n");
}

TEST(play_scene, updates_after_an_end_flag_still_move_the_player)
{
    enter_fresh_run();
    quit_requested = true;
    key[KEY_RIGHT] = 1;
    EXPECT_EQ(trace_of(2), "quitting1\nquitting1\n");
    EXPECT_EQ(player.x, start_x + 2);
}

TEST(play_scene, items_count_once_and_update_the_counter)
{
    enter_fresh_run();
    EXPECT_STREQ(counter_text, "0/4");
    const char *expected[] = {"1/4", "2/4", "3/4", "4/4"};
    int taken = 0;
    for (int i : {2, 0, 3, 1}) {   // any order
        pick_up_items(item_cells[i].column * 13 + 4, item_cells[i].row * 13 + 12);
        pick_up_items(item_cells[i].column * 13, item_cells[i].row * 13);   // again
        EXPECT_TRUE(item_taken[i]);
        EXPECT_STREQ(counter_text, expected[taken++]);
    }
    EXPECT_EQ(items_collected, 4);
}

TEST(play_scene, only_the_top_left_pixel_picks_up)
{
    enter_fresh_run();
    const cell_position item = item_cells[0];
    pick_up_items(item.column * 13 - 1, item.row * 13);   // overlaps from the left
    pick_up_items(item.column * 13, item.row * 13 - 1);   // overlaps from above
    EXPECT_EQ(items_collected, 0);
}

TEST(play_scene, top_left_pixel_in_the_exit_cell_finishes)
{
    const struct {
        int x, y;
        bool finished;
    } cases[] = {{715, 104, true}, {727, 116, true}, {714, 104, false}, {715, 117, false}};
    for (auto c : cases) {
        enter_fresh_run();
        player.x = c.x;
        player.y = c.y + 1;
        player.jump_timer = 30;   // rising through the cell counts too: one up
        player.jump_released = true;
        trace_of(1);
        EXPECT_EQ(scene_finished, c.finished) << c.x << "," << c.y;
    }
}

TEST(play_scene, draw_layers_player_items_overlay_and_counter)
{
    enter_fresh_run();
    player.x = 600;
    player.y = 410;   // in the open, nothing in front
    play_scene.draw();
    // The item of row 8 lies behind the decoration of its cell.
    EXPECT_EQ(rgb_at(back_buffer, 3 * 13 + 6, 8 * 13 + 6), rgb_of(tile_colour(10)));
    EXPECT_EQ(rgb_at(back_buffer, 3 * 13 + 5, 8 * 13 + 5), rgb_of(makecol(250, 200, 0)));
    // The player over the level.
    EXPECT_EQ(rgb_at(back_buffer, 602, 412), rgb_of(makecol(40, 100, 60)));
    // A cover cell hides what moves behind it.
    player.x = 40 * 13 + 4;
    player.y = 26 * 13 + 2;
    play_scene.draw();
    EXPECT_EQ(rgb_at(back_buffer, player.x + 2, player.y + 2), rgb_of(tile_colour(19)));
    // The counter, black, at the top left.
    EXPECT_GT(count_colour(back_buffer, 5, 5, 24, 8, colour_black), 0);
}

} // namespace
