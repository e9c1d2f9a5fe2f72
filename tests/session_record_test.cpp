// Recording a session and playing it back: the platform's calls of a live
// session are fed to the recorder, and the recording must give back the same
// passes and the same input, through vexhold-replay's platform and through
// --play's.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/session_record.h"
#include "shell/input.h"
#include "shell/scene.h"
#include "test_support.h"

namespace {

// What the game read in one update, as a readable word.
std::string read_as_text(const input_state &in)
{
    std::string s;
    for (auto [down, name] : {std::pair{in.esc, "E"}, {in.space, "S"}, {in.left, "L"},
                              {in.right, "R"}, {in.up, "U"}, {in.down, "D"},
                              {in.any_key, "k"}, {in.mouse, "m"}})
        if (down)
            s += name;
    return s.empty() ? "-" : s;
}

input_state keys(bool space, bool right, bool any_key, bool mouse = false, bool esc = false)
{
    input_state in{};
    in.space = space;
    in.right = right;
    in.any_key = any_key;
    in.mouse = mouse;
    in.esc = esc;
    return in;
}

// A live session: passes of these sizes (0: a pass without updates), each
// update reading the next input.
const std::vector<int> live_passes = {2, 0, 1, 3, 0, 0, 1, 4, 1};
const std::vector<input_state> live_inputs = {
    keys(false, false, false), keys(false, false, false), keys(false, false, false, true),
    // Space seen down before the library put it in the key buffer.
    keys(true, false, false),  keys(true, false, true),   keys(false, true, true),
    keys(true, true, true),    keys(false, false, true),  keys(false, false, true, false, true),
    keys(false, true, true),   keys(false, true, true),   keys(false, false, true),
};

int stop_status = -1;
void note_stop(int status)
{
    if (stop_status < 0)
        stop_status = status;
}

std::string temp_path(const char *name)
{
    return std::string(testing::TempDir()) + name;
}

// Feeds the live session to the recorder; returns what the game read.
std::vector<std::string> record_live_session(const std::string &path)
{
    platform_options options;
    options.record_path = path;
    session_configure(options, note_stop);
    std::vector<std::string> read;
    std::size_t next = 0;
    for (int size : live_passes) {
        for (int left = size; left > 0; --left) {
            EXPECT_TRUE(session_tick_pending(left));
            input_state in = live_inputs[next++];
            session_input(in);
            read.push_back(read_as_text(in));
            session_tick_done();
        }
        EXPECT_FALSE(session_tick_pending(0));
    }
    session_note("scene fake");
    session_close();
    return read;
}

// The replay side: a scene that notes what each update read and the size
// of each pass.
std::vector<std::string> replay_read;
std::vector<int> replay_passes;
int updates_this_pass = 0;

void note_update()
{
    replay_read.push_back(read_as_text(input));
    ++updates_this_pass;
}
void note_draw()
{
    replay_passes.push_back(updates_this_pass);
    updates_this_pass = 0;
}
const scene noting = {"noting", [] {}, [] { return false; }, note_update, note_draw};

TEST(session_record, replay_gives_back_the_passes_and_the_input_read)
{
    std::string path = temp_path("session.script");
    std::vector<std::string> live_read = record_live_session(path);
    EXPECT_EQ(live_read[3], "Sk") << "a key down is in the key buffer for the game too";

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    replay_options options;
    std::string error;
    ASSERT_TRUE(parse_replay_script(text.str(), options.script, error)) << error;
    EXPECT_NE(text.str().find("# 12 scene fake\n12 end\n"), std::string::npos) << text.str();

    headless_setup();
    release_all_input();
    replay_begin(options);
    replay_read.clear();
    replay_passes.clear();
    updates_this_pass = 0;
    while (replay_read.size() < live_read.size())
        scene_pass(noting);
    EXPECT_EQ(replay_passes, (std::vector<int>{2, 1, 3, 1, 4, 1}));
    EXPECT_EQ(replay_read, live_read);
    std::string read;
    for (const std::string &r : live_read)
        read += r + " ";
    EXPECT_EQ(read, "- - m Sk Sk Rk SRk k Ek Rk Rk k ");
}

TEST(session_record, playback_waits_for_the_recorded_pass_and_stops_at_the_end)
{
    std::string path = temp_path("played.script");
    std::vector<std::string> live_read = record_live_session(path);

    platform_options options;
    options.play_path = path;
    stop_status = -1;
    session_configure(options, note_stop);
    std::vector<int> passes;
    std::vector<std::string> read;
    int ticks = 0;
    for (int wait = 0; wait < 100 && stop_status < 0; ++wait) {
        ++ticks;   // one real tick comes
        int size = 0;
        while (session_tick_pending(ticks)) {
            input_state in = keys(false, false, false);   // nobody at the keyboard
            session_input(in);
            read.push_back(read_as_text(in));
            session_tick_done();
            --ticks;
            ++size;
        }
        if (size)
            passes.push_back(size);
    }
    EXPECT_EQ(passes, (std::vector<int>{2, 1, 3, 1, 4, 1}));
    EXPECT_EQ(read, live_read);
    EXPECT_EQ(stop_status, 0) << "the end line ends the playback";
}

TEST(session_record, a_real_esc_ends_the_playback)
{
    std::string path = temp_path("esc.script");
    record_live_session(path);
    platform_options options;
    options.play_path = path;
    stop_status = -1;
    session_configure(options, note_stop);
    ASSERT_TRUE(session_tick_pending(5));
    input_state in = keys(false, false, true, false, true);
    session_input(in);
    EXPECT_EQ(stop_status, 0);
    EXPECT_FALSE(in.esc) << "the game reads the recording, not the keyboard";
    session_configure(platform_options{}, note_stop);
}

} // namespace
