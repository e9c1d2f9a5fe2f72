// Music changes: the ambient shuffle, missing modules, the structure check.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "music/module_check.h"
#include "music/music.h"
#include "platform/headless/headless.h"
#include "test_support.h"

namespace {

TEST(music, ambient_picks_never_repeat_and_start_on_1_or_2)
{
    // Marks the first pick of each seed. A single seed can show just one of the two allowed
    // starts, so the marks are gathered over twenty and judged after the loop.
    bool first_seen[3] = {false, false, false};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::srand(seed);
        // Each seed starts again from 0, which is why 0 must never be a first pick: it would
        // repeat the current one.
        ambient_index = 0;
        shuffle_ambient();
        first_seen[ambient_index] = true;
        for (int pick = 0; pick < 100; ++pick) {
            int before = ambient_index;
            shuffle_ambient();
            ASSERT_NE(ambient_index, before);
            ASSERT_GE(ambient_index, 0);
            ASSERT_LE(ambient_index, 2);
        }
    }
    EXPECT_FALSE(first_seen[0]);
    EXPECT_TRUE(first_seen[1] && first_seen[2]) << "both steps happen";
}

// The pick has to survive the vignette, because the next shuffle avoids whatever ambient_index
// holds: with 2 kept, the ambient track heard before the vignette cannot come straight back.
TEST(music, vignette_track_leaves_the_ambient_pick_alone)
{
    ambient_index = 2;
    play_vignette_track();
    EXPECT_EQ(ambient_index, 2);
    shuffle_ambient();
    EXPECT_NE(ambient_index, 2);
}

// The headless platform counts the tracks started and not stopped: every
// change must stop the running player before it starts the next one, or two
// tracks would play over each other.
TEST(music, every_change_stops_the_running_track_first)
{
    headless_setup();
    replay_begin(replay_options{});
    play_track(0);
    EXPECT_EQ(replay_live_tracks(), 1);
    // Several changes in a row, with no stop between them, must still leave a count of one; a
    // start without its stop would raise it.
    shuffle_ambient();
    play_vignette_track();
    play_track(2);
    EXPECT_EQ(replay_live_tracks(), 1);
    stop_music();
    EXPECT_EQ(replay_live_tracks(), 0);
    EXPECT_EQ(music_player, nullptr);
    stop_music();   // nothing playing: nothing to stop
    EXPECT_EQ(replay_live_tracks(), 0);
    EXPECT_EQ(replay_finish("test"), 0) << "no track started over another";
}

TEST(music, missing_module_is_silent_until_the_next_change)
{
    headless_setup();
    // Static, so the modules are loaded once even when the test is repeated in one process.
    static bool loaded = false;
    if (!loaded)
        init_music();   // the game's modules, from the build folder
    loaded = true;
    ASSERT_NE(music_tracks[0], nullptr);
    // The table is shared with the other tests, so the pointer is put back below. The checks in
    // between are EXPECTs, which carry on after a failure and so always reach that line.
    DUH *kept = music_tracks[1];
    music_tracks[1] = nullptr;
    play_track(1);
    EXPECT_EQ(music_player, nullptr);
    play_track(0);
    EXPECT_NE(music_player, nullptr);
    music_tracks[1] = kept;
    stop_music();
    EXPECT_EQ(music_player, nullptr);
}

// A missing file gives an empty vector, which the caller's size check catches.
std::vector<unsigned char> read_file(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Damage that DUMB would crash or hang on, or read past the end for.
TEST(module_check, accepts_the_game_modules_and_refuses_damaged_copies)
{
    for (const char *path : {"xm/c1.xm", "xm/c2.xm", "xm/c3.xm", "xm/d.xm"}) {
        SCOPED_TRACE(path);
        std::vector<unsigned char> bytes = read_file(path);
        ASSERT_GT(bytes.size(), 336u);
        EXPECT_TRUE(module_bytes_are_sound(bytes.data(), bytes.size()));

        const struct {
            const char *what;
            std::size_t offset;
            unsigned value;   // written as 16 bits, little-endian
        } damage[] = {
            {"id text", 9, 0x6f6d},
            {"header size", 60, 275},
            {"song length 0", 64, 0},
            {"no channels", 68, 0},
            {"tempo 0 (DUMB divides by it)", 78, 0},
            {"pattern header length", 336, 8},
        };
        for (auto d : damage) {
            // A fresh copy for each entry, so one kind of damage is judged at a time. A value of
            // 275 is written as the bytes 0x13 and 0x01.
            std::vector<unsigned char> copy = bytes;
            copy[d.offset] = d.value & 0xff;
            copy[d.offset + 1] = d.value >> 8;
            EXPECT_FALSE(module_bytes_are_sound(copy.data(), copy.size())) << d.what;
        }
        // Nothing at all, a cut inside the header, a cut just where the first pattern header
        // begins, half the file, and one byte short. Only the length passed in shrinks.
        for (std::size_t cut : {std::size_t{0}, std::size_t{100}, std::size_t{336},
                                bytes.size() / 2, bytes.size() - 1})
            EXPECT_FALSE(module_bytes_are_sound(bytes.data(), cut)) << "cut at " << cut;
    }
}

TEST(module_check, missing_file_is_refused)
{
    EXPECT_FALSE(module_file_is_sound("xm/not-there.xm"));
}

} // namespace
