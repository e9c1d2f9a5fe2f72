// The desktop's game clock: the plain count at 100 %, the updates a second
// at a lowered or raised rate, nothing while held, and no time made up after.
#include <gtest/gtest.h>

#include "platform/desktop/game_clock.h"

namespace {

// Integer division drops the fraction: a tick is 16666666 ns, so 60 ticks end 40 ns before the
// full second.
const long long tick_ns = 1000000000LL / 60;
const long long second_ns = 1000000000LL;

TEST(game_clock, at_full_speed_counts_as_the_plain_clock)
{
    game_clock clock;
    const long long start = 123456789;
    clock_start(clock, start);
    for (long long t : {0LL, 1LL, tick_ns - 1, tick_ns, 7 * tick_ns + 5, 3600 * second_ns + 17})
        EXPECT_EQ(clock_ticks_due(clock, start + t), t / tick_ns) << t;
    // The tick's time is the first moment it is due.
    for (long long tick : {1LL, 2LL, 216000LL}) {
        // Asking one nanosecond earlier must give one tick fewer, which pins the time to the exact
        // nanosecond.
        long long when = clock_tick_time_ns(clock, tick);
        EXPECT_EQ(clock_ticks_due(clock, when), tick);
        EXPECT_EQ(clock_ticks_due(clock, when - 1), tick - 1);
    }
}

struct rate_case {
    int percent;
    long long ticks_in_ten_seconds;
};

TEST(game_clock, a_rate_gives_its_share_of_sixty_updates_a_second)
{
    // Ten seconds at 100 % are 600 ticks, so 70 % gives 420 and 400 % gives 2400.
    const rate_case cases[] = {{50, 300}, {70, 420}, {90, 540}, {100, 600}, {400, 2400}};
    for (const rate_case &c : cases) {
        game_clock clock;
        clock_start(clock, 0);
        clock_set_rate(clock, c.percent, 0);
        EXPECT_EQ(clock_ticks_due(clock, 10 * second_ns), c.ticks_in_ten_seconds) << c.percent;
        for (long long tick : {1LL, 37LL, 1000LL}) {
            long long when = clock_tick_time_ns(clock, tick);
            EXPECT_EQ(clock_ticks_due(clock, when), tick) << c.percent;
            EXPECT_EQ(clock_ticks_due(clock, when - 1), tick - 1) << c.percent;
        }
    }
}

TEST(game_clock, a_change_of_rate_keeps_the_time_already_run)
{
    game_clock clock;
    clock_start(clock, 0);
    // Ten seconds at full speed give 600 ticks, ten more at 50 % add 300, and one at 400 % adds
    // 240: 1140. Applying a new rate to time already run would make the count jump.
    clock_set_rate(clock, 50, 10 * second_ns);          // 600 ticks at full speed
    EXPECT_EQ(clock_ticks_due(clock, 10 * second_ns), 600);
    EXPECT_EQ(clock_ticks_due(clock, 20 * second_ns), 900);
    clock_set_rate(clock, 400, 20 * second_ns);
    EXPECT_EQ(clock_ticks_due(clock, 21 * second_ns), 1140);
}

TEST(game_clock, held_runs_nothing_and_makes_nothing_up)
{
    game_clock clock;
    clock_start(clock, 0);
    clock_hold(clock, true, second_ns);
    EXPECT_EQ(clock_ticks_due(clock, 100 * second_ns), 60);
    // While held, the next tick has no real due time; the clock answers with one over a million
    // seconds away.
    EXPECT_GT(clock_tick_time_ns(clock, 61), 1000000 * second_ns);
    clock_hold(clock, false, 100 * second_ns);
    EXPECT_EQ(clock_ticks_due(clock, 100 * second_ns), 60);
    EXPECT_EQ(clock_ticks_due(clock, 101 * second_ns), 120);
    // The 40 ns run after tick 60 and before the hold still count, so tick 61 comes 16666626 ns
    // after the release, not a whole tick.
    EXPECT_EQ(clock_tick_time_ns(clock, 61), 100 * second_ns + tick_ns - (second_ns - 60 * tick_ns));
}

} // namespace
