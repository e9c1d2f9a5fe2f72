/*
 * Plays an XM module through DUMB into memory in short blocks and measures the loudness of what
 * comes out. The order number is read after each block, and its first drop marks the loop point.
 * The two level functions read the same interleaved samples, two to a frame.
 */
#include "dumb_render.hpp"

#include <dumb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

rendering render_with_dumb(const std::string& path, double max_seconds, bool stop_at_loop) {
    // A static initialiser runs once per process, so DUMB's file handlers are registered on the
    // first call alone.
    static const bool registered = [] {
        dumb_register_stdfiles();
        return true;
    }();
    (void)registered;

    rendering result;
    DUH* duh = dumb_load_xm_quick(path.c_str());
    if (!duh) return result;
    result.loaded = true;
    DUH_SIGRENDERER* renderer = duh_start_sigrenderer(duh, 0, 2, 0);
    DUMB_IT_SIGRENDERER* it = duh_get_it_sigrenderer(renderer);

    // Small blocks, so the loop point is known to within a few milliseconds.
    constexpr long block = 64;
    // Playback goes in whole blocks, so it can run slightly over: one second is 11000 frames,
    // rendered as 172 blocks or 11008 frames.
    const long total = static_cast<long>(max_seconds * game_rate);
    int16_t buffer[block * 2];
    int last_order = dumb_it_sr_get_current_order(it);
    for (long done = 0; done < total; done += block) {
        const long frames = duh_render(renderer, 16, 0, 0.2f, 65536.0f / game_rate, block, buffer);
        result.samples.insert(result.samples.end(), buffer, buffer + frames * 2);
        const int order = dumb_it_sr_get_current_order(it);
        if (order < last_order && result.loop_seconds < 0) {
            result.loop_seconds = static_cast<double>(done + frames) / game_rate;
            if (stop_at_loop) break;
        }
        last_order = order;
    }
    duh_end_sigrenderer(renderer);
    unload_duh(duh);
    return result;
}

double rms_level(const std::vector<int16_t>& samples, size_t first_frame, size_t last_frame) {
    // The clamp keeps the sum inside the data; an empty or reversed range then gives 0 instead of
    // a division by zero.
    last_frame = std::min(last_frame, samples.size() / 2);
    if (last_frame <= first_frame) return 0;
    double sum = 0;
    for (size_t i = first_frame * 2; i < last_frame * 2; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / ((last_frame - first_frame) * 2)) / 32768.0;
}

int peak_magnitude(const std::vector<int16_t>& samples) {
    int peak = 0;
    // Widened to int first, so -32768 counts as 32768. The result is in raw sample units.
    for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    return peak;
}
