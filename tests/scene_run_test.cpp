// The scene loop: catch-up updates, one draw per pass, when a scene ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "level/play_scene.h"
#include "level/player.h"
#include "platform/headless/headless.h"
#include "shell/flags.h"
#include "shell/resources.h"
#include "shell/scene.h"
#include "test_support.h"

namespace {

// A scene that records its calls as letters: e enter, u update, d draw.
std::string calls;
int updates_before_done = 0;   // is_done turns true after this many updates
bool done_at_enter = false;

void fake_enter() { calls += 'e'; }
bool fake_is_done()
{
    return done_at_enter || static_cast<int>(std::count(calls.begin(), calls.end(), 'u')) >=
                                updates_before_done;
}
void fake_update() { calls += 'u'; }
void fake_draw()
{
    calls += 'd';
    clear_to_color(back_buffer, makecol(1, 2, 3));
}

const scene fake = {"fake", fake_enter, fake_is_done, fake_update, fake_draw};

void begin_script(const char *script_text)
{
    headless_setup();
    replay_options options;
    std::string error;
    ASSERT_TRUE(parse_replay_script(script_text, options.script, error)) << error;
    replay_begin(options);
}

void run_fake(const char *script_text, int updates, bool done_at_start = false)
{
    begin_script(script_text);
    calls.clear();
    updates_before_done = updates;
    done_at_enter = done_at_start;
    clear_to_color(screen, makecol(9, 9, 9));
    scene_run(fake);
}

TEST(scene_run, pending_ticks_run_as_updates_before_one_draw)
{
    run_fake("0 ticks 3\n", 6);
    EXPECT_EQ(calls, "euuuduuud");
}

TEST(scene_run, pass_that_ends_the_scene_still_runs_its_ticks_and_shows_a_frame)
{
    run_fake("0 ticks 3\n", 1);
    EXPECT_EQ(calls, "euuud");
    EXPECT_EQ(rgb_at(screen, 400, 300), "1,2,3") << "the last frame reached the screen";
}

TEST(scene_run, scene_done_after_enter_shows_nothing)
{
    run_fake("", 0, true);
    EXPECT_EQ(calls, "e");
    EXPECT_EQ(rgb_at(screen, 400, 300), "9,9,9");
    EXPECT_EQ(rgb_at(back_buffer, 400, 300), rgb_of(colour_background)) << "cleared before enter";
}

TEST(scene_run, pass_size_changes_at_the_pass_that_starts_on_the_line)
{
    run_fake("2 ticks 2\n", 5);
    EXPECT_EQ(calls, "eududuuduud");
}

// Passes that find no tick due (the loop outran the clock) draw again in
// the plain loop; the low-power loop sleeps through them to the next tick.
TEST(scene_run, low_power_runs_the_same_updates_and_draws_only_after_them)
{
    const char *script = "0 ticks 1\n2 idle 3\n3 ticks 2\n5 idle 1\n";
    run_fake(script, 7);
    EXPECT_EQ(calls, "eududddduduudduud");
    draw_only_after_updates = true;
    run_fake(script, 7);
    draw_only_after_updates = false;
    EXPECT_EQ(calls, "eudududuuduud") << "no frame without an update first";
}

// The play trace of a walk, a jump and an Esc, with the loop outrunning the
// clock now and then: the same lines whether or not the loop sleeps.
std::string play_trace(bool low_power, int &player_x)
{
    begin_script("0 -\n0 idle 2\n10 RIGHT\n12 idle 5\n30 RIGHT SPACE\n31 RIGHT\n"
                 "40 idle 1\n45 ticks 3\n50 idle 4\n70 -\n71 ESC\n");
    release_all_input();
    player = player_record{};
    draw_only_after_updates = low_power;
    testing::internal::CaptureStdout();
    scene_run(play_scene);
    std::string trace = testing::internal::GetCapturedStdout();
    draw_only_after_updates = false;
    player_x = player.x;
    return trace;
}

TEST(scene_run, low_power_keeps_the_play_trace)
{
    int x_plain = 0, x_low = 0;
    std::string plain = play_trace(false, x_plain);
    std::string low = play_trace(true, x_low);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 74) << plain;
    EXPECT_NE(plain.find("escpressed0\nquitting\n"), std::string::npos) << "Esc ended the run";
    EXPECT_EQ(low, plain);
    EXPECT_EQ(x_low, x_plain);
    EXPECT_GT(x_plain, start_x) << "the walk moved the player";
}

} // namespace
