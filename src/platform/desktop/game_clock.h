// The game's clock on the desktop: real time in, 60 Hz ticks due out, at a
// rate the player may lower (the speed setting) or a watcher may raise
// (fast-forward), and held while paused. Pure, so the tests drive it.
#pragma once

struct game_clock {
    long long segment_start_ns = 0;   // real time the current rate began
    long long game_ns_before = 0;     // game time run up before it
    int percent = 100;                // game time per real time, in percent
    bool held = false;
};

// Starts counting at `now_ns` from no game time, at the rate already set.
void clock_start(game_clock &clock, long long now_ns);

// Game time run up by `now_ns`, in game nanoseconds.
long long clock_game_ns(const game_clock &clock, long long now_ns);

// The ticks due by `now_ns`: game time over a 60th of a second. At 100 %
// and never held this is (now - start) / tick, as the plain clock counts.
long long clock_ticks_due(const game_clock &clock, long long now_ns);

// The real time at which tick number `tick` (from 1) falls due; far in the
// future while held.
long long clock_tick_time_ns(const game_clock &clock, long long tick);

// From `now_ns` on, game time runs at `percent` (above 0) of real time.
void clock_set_rate(game_clock &clock, int percent, long long now_ns);

// Holds the clock (no game time runs) or lets it go on from `now_ns`.
void clock_hold(game_clock &clock, bool held, long long now_ns);
