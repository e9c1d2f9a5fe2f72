// Offline playback through DUMB with the game's settings: stereo, 11000 Hz,
// volume 0.2.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int game_rate = 11000;

struct rendering {
    bool loaded = false;
    std::vector<int16_t> samples;  // interleaved stereo
    double loop_seconds = -1;      // when playback first went back to an earlier order; -1 if never
};

// Renders `path` for at most `max_seconds`, stopping early at the first
// return to an earlier order when `stop_at_loop` is set.
rendering render_with_dumb(const std::string& path, double max_seconds, bool stop_at_loop);

// Root mean square and peak of interleaved samples in [first, last) frames,
// both as fractions of full scale.
double rms_level(const std::vector<int16_t>& samples, size_t first_frame, size_t last_frame);
int peak_magnitude(const std::vector<int16_t>& samples);
