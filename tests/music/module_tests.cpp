// The four finished modules as the game will hear them: DUMB loads them,
// they sound from the first bar, never clip, run a minute before looping,
// and an independent player agrees on their length.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "dumb_render.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path xm_dir = MUSIC_XM_DIR;

// One DUMB rendering per module, shared by the tests that look at it.
const rendering& rendered(const std::string& track) {
    static std::map<std::string, rendering> cache;
    auto found = cache.find(track);
    if (found == cache.end())
        found = cache.emplace(track, render_with_dumb((xm_dir / (track + ".xm")).string(), 240, true)).first;
    return found->second;
}

uint16_t read_u16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

class music_module : public ::testing::TestWithParam<std::string> {};

TEST_P(music_module, loads_in_dumb) { EXPECT_TRUE(rendered(GetParam()).loaded); }

TEST_P(music_module, has_the_voices_of_a_real_piece) {
    std::ifstream in(xm_dir / (GetParam() + ".xm"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 336u);
    EXPECT_GE(read_u16(bytes, 68), 4) << "channels";
    EXPECT_GE(read_u16(bytes, 72), 3) << "instruments";
}

TEST_P(music_module, plays_a_minute_before_looping) {
    const rendering& r = rendered(GetParam());
    ASSERT_TRUE(r.loaded);
    ASSERT_GT(r.loop_seconds, 0) << "never looped within 240 s";
    EXPECT_GE(r.loop_seconds, 60.0);
}

TEST_P(music_module, sounds_from_the_first_bar_to_the_loop) {
    const rendering& r = rendered(GetParam());
    ASSERT_TRUE(r.loaded);
    // The game restarts tracks at every jump, so the opening must carry.
    EXPECT_GT(rms_level(r.samples, 0, game_rate), 0.01) << "first second";
    // And no stretch of the piece falls silent.
    const size_t frames = r.samples.size() / 2;
    for (size_t start = 0; start + 4 * game_rate <= frames; start += 4 * game_rate)
        EXPECT_GT(rms_level(r.samples, start, start + 4 * game_rate), 0.01)
            << "4 s from " << start / game_rate << " s";
}

TEST_P(music_module, never_reaches_full_scale) {
    const rendering& r = rendered(GetParam());
    ASSERT_TRUE(r.loaded);
    EXPECT_LT(peak_magnitude(r.samples), 32767);
}

// Frames in a 16-bit stereo WAV, by its data chunk.
long wav_frames(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = read_u16(bytes, at + 4) | uint32_t(read_u16(bytes, at + 6)) << 16;
        if (bytes.compare(at, 4, "data") == 0) return static_cast<long>(size / 4);
        at += 8 + size + (size & 1);
    }
    return -1;
}

TEST_P(music_module, openmpt_agrees_on_the_length) {
    const rendering& r = rendered(GetParam());
    ASSERT_GT(r.loop_seconds, 0);
    const fs::path wav = fs::temp_directory_path() / ("vexhold-music-" + GetParam() + ".wav");
    const std::string command = "openmpt123 --batch -q --dither 0 --samplerate 11000 --no-float --force -o '" +
                                wav.string() + "' '" + (xm_dir / (GetParam() + ".xm")).string() +
                                "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "openmpt123 (Debian package openmpt123) missing?";
    const long frames = wav_frames(wav);
    fs::remove(wav);
    ASSERT_GT(frames, 0);
    // openmpt adds a short tail after the last row.
    EXPECT_NEAR(double(frames) / game_rate, r.loop_seconds, r.loop_seconds * 0.03);
}

INSTANTIATE_TEST_SUITE_P(tracks, music_module, ::testing::Values("c1", "c2", "c3", "d"));

}  // namespace
