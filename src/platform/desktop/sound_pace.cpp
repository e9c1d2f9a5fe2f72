#include "platform/desktop/sound_pace.h"

namespace {

// The device may run this many times faster than the clock past its lead
// (1 part in drift_parts).
const long long drift_parts = 200;

} // namespace

long long sound_pace_wait_ns(sound_pace &pace, long long now_ns, int frames, int rate)
{
    long long given_ns = pace.frames * 1000000000LL / rate;
    long long elapsed_ns = now_ns - pace.anchor_ns;
    if (given_ns < elapsed_ns) {
        pace.anchor_ns = now_ns;
        pace.frames = 0;
        given_ns = elapsed_ns = 0;
    }
    long long allowed_ns = elapsed_ns + elapsed_ns / drift_parts + sound_max_lead_ns;
    pace.frames += frames;
    if (given_ns <= allowed_ns)
        return 0;
    // After waiting w the allowance has grown by w and w / drift_parts.
    return (given_ns - allowed_ns) * drift_parts / (drift_parts + 1) + 1;
}
