#include "platform/desktop/game_clock.h"

namespace {

const long long tick_ns = 1000000000LL / 60;
const long long never_ns = 1LL << 62;

// Closes the running segment at `now_ns`, so a change starts a new one.
void close_segment(game_clock &clock, long long now_ns)
{
    clock.game_ns_before = clock_game_ns(clock, now_ns);
    clock.segment_start_ns = now_ns;
}

} // namespace

void clock_start(game_clock &clock, long long now_ns)
{
    clock.segment_start_ns = now_ns;
    clock.game_ns_before = 0;
}

long long clock_game_ns(const game_clock &clock, long long now_ns)
{
    if (clock.held || now_ns <= clock.segment_start_ns)
        return clock.game_ns_before;
    long long real = now_ns - clock.segment_start_ns;
    // At 100 % no multiplication: the plain count, exactly.
    long long run = clock.percent == 100 ? real : real / 100 * clock.percent + real % 100 * clock.percent / 100;
    return clock.game_ns_before + run;
}

long long clock_ticks_due(const game_clock &clock, long long now_ns)
{
    return clock_game_ns(clock, now_ns) / tick_ns;
}

long long clock_tick_time_ns(const game_clock &clock, long long tick)
{
    if (clock.held)
        return never_ns;
    long long game_left = tick * tick_ns - clock.game_ns_before;
    if (game_left <= 0)
        return clock.segment_start_ns;
    // Rounded up: at the time returned the tick is due, never a moment before.
    long long real_left = clock.percent == 100 ? game_left : (game_left * 100 + clock.percent - 1) / clock.percent;
    return clock.segment_start_ns + real_left;
}

void clock_set_rate(game_clock &clock, int percent, long long now_ns)
{
    close_segment(clock, now_ns);
    clock.percent = percent > 0 ? percent : 1;
}

void clock_hold(game_clock &clock, bool held, long long now_ns)
{
    if (held == clock.held)
        return;
    close_segment(clock, now_ns);
    clock.held = held;
    clock.segment_start_ns = now_ns;
}
