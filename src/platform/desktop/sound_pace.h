// How far the mixer may run ahead of the clock. A device that takes samples
// as fast as they come (ALSA's null and file devices, a dummy driver) would
// have the music run through in moments; a real device pulls at its own
// clock, which runs off the system's by tens of parts per million, on a
// cheap one by 0.1%. Pure arithmetic, so that it can be tested over a
// simulated hour.
#pragma once

struct sound_pace {
    long long anchor_ns = 0;   // the clock's time the count below started at
    long long frames = 0;      // frames given to the device since then
};

// The lead over the clock a device gets at once.
const long long sound_max_lead_ns = 100 * 1000000LL;

// How long the audio thread waits, at the clock's time `now_ns`, before it
// gives the device `frames` more at `rate` frames a second; counts them.
// Past the first 100 ms of lead the device may go on running ahead by 1 part
// in 200, five times the worst drift of a real device's clock: such a device
// is never held back, however long the session, while one that takes
// samples at any speed gets them at most that much faster than real time.
// A device behind the clock (slow, or the game was stopped) starts the
// count afresh, so that lost time is never made up in a burst.
long long sound_pace_wait_ns(sound_pace &pace, long long now_ns, int frames, int rate);
