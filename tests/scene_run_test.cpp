// The scene loop: catch-up updates, one draw per pass, when a scene ends.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless.h"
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

void run_fake(const char *script_text, int updates, bool done_at_start = false)
{
    headless_setup();
    replay_options options;
    std::string error;
    ASSERT_TRUE(parse_replay_script(script_text, options.script, error)) << error;
    replay_begin(options);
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

} // namespace
