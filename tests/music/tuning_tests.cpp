// Every melodic instrument plays in tune: A-3 through DUMB at the game's rate
// comes out at 220 Hz, so the tracks' instruments agree with one another.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "dumb_render.hpp"
#include "generate.hpp"
#include "instrument_parser.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path instrument_file = fs::path(MUSIC_SOURCE_DIR) / "instruments.txt";

// Power of one frequency in a Hann-windowed stretch of the left channel.
double power_at(const std::vector<int16_t>& samples, size_t first, size_t count, double frequency) {
    const double pi = 3.14159265358979323846;
    double re = 0, im = 0;
    for (size_t i = 0; i < count; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * pi * i / (count - 1));
        const double value = samples[(first + i) * 2] * window;
        const double angle = 2 * pi * frequency * i / game_rate;
        re += value * std::cos(angle);
        im += value * std::sin(angle);
    }
    return re * re + im * im;
}

// The strongest pitch within a semitone and a half of `expected`, in cents.
int strongest_offset_cents(const std::vector<int16_t>& samples, size_t first, size_t count, double expected) {
    int best = 0;
    double best_power = -1;
    for (int cents = -150; cents <= 150; cents += 2) {
        const double power = power_at(samples, first, count, expected * std::pow(2.0, cents / 1200.0));
        if (power > best_power) best_power = power, best = cents;
    }
    return best;
}

TEST(instrument_tuning, every_melodic_instrument_plays_a3_at_220_hz) {
    // A folder of this run's own: runs side by side must not share files.
    const fs::path dir = fs::temp_directory_path() / ("vexhold-music-tuning-" + std::to_string(getpid()));
    fs::create_directories(dir);
    int checked = 0;
    for (const auto& instrument : xmgen::parse_instruments(instrument_file.string())) {
        if (instrument.wave == "kick" || instrument.wave == "snare" || instrument.wave == "hat") continue;
        const fs::path song = dir / "song.txt", module = dir / "tone.xm";
        // One long note, so slow pads have settled and their chorus has
        // beaten a few times inside the measured stretch.
        std::ofstream text(song);
        text << "channels 1\ninstruments " << instrument.name << "\norder a\npattern a\nA-3 01 .. ...\n";
        for (int row = 1; row < 32; ++row) text << "... .. .. ...\n";
        text.close();
        const auto bytes = xmgen::generate_module(instrument_file.string(), song.string());
        std::ofstream(module, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

        const rendering r = render_with_dumb(module.string(), 3.0, false);
        ASSERT_TRUE(r.loaded) << instrument.name;
        const int cents = strongest_offset_cents(r.samples, game_rate / 2, game_rate * 2, 220.0);
        EXPECT_LE(std::abs(cents), 12) << instrument.name << " is " << cents << " cents off";
        ++checked;
    }
    fs::remove_all(dir);
    EXPECT_GT(checked, 0);
}

}  // namespace
