// The desktop's sound pacing over a simulated hour: a real device whose
// clock runs off the system's is never held back (the music never gaps),
// while a device that takes samples at any speed gets them at about real
// time.
#include <gtest/gtest.h>

#include "platform/desktop/sound_pace.h"

namespace {

const int rate = 11000;
const int block = 512;
const long long second_ns = 1000000000LL;
const long long hour_ns = 3600 * second_ns;

// A sound card pulling at `rate` times (1 + ppm / 10^6): it asks for block k
// once only `buffered` frames are left to play, and it plays block k from
// the moment its clock reaches it. The first block the callback delivers
// after that moment is a gap the player hears.
struct card_case {
    const char *name;
    long long ppm;
    int buffered;
};

TEST(sound_pace, a_card_off_the_clock_is_never_held_into_a_gap)
{
    const card_case cases[] = {
        {"exact", 0, 2 * block},
        {"0.1% fast (a cheap card)", 1000, 2 * block},
        {"0.1% fast, one block of buffer", 1000, block},
        {"50 ppm fast", 50, 2 * block},
        {"0.1% slow", -1000, 2 * block},
    };
    for (const card_case &c : cases) {
        sound_pace pace;
        long long done_ns = 0, longest_wait_ns = 0;
        for (long long k = 0;; ++k) {
            // Device time to system time: frames / (rate (1 + ppm / 10^6)).
            auto when_played = [&](long long frame) {
                return (long long)((long double)frame * second_ns * 1000000 /
                                   ((long double)rate * (1000000 + c.ppm)));
            };
            long long due_ns = when_played(k * block);
            if (due_ns > hour_ns)
                break;
            long long asked_ns = std::max(done_ns, when_played(k * block - c.buffered));
            long long wait_ns = sound_pace_wait_ns(pace, asked_ns, block, rate);
            longest_wait_ns = std::max(longest_wait_ns, wait_ns);
            done_ns = asked_ns + wait_ns;
            ASSERT_LE(done_ns, due_ns) << c.name << ": a gap at block " << k << ", "
                                       << double(due_ns) / second_ns << " s in";
        }
        EXPECT_EQ(longest_wait_ns, 0) << c.name;
    }
}

// ALSA's null and file devices take every block at once: the device gets the
// music at real time within the lead and the allowed drift, never slower.
TEST(sound_pace, a_device_that_takes_samples_at_once_gets_them_at_real_time)
{
    sound_pace pace;
    long long now_ns = 0, frames = 0;
    while (now_ns < hour_ns) {
        now_ns += sound_pace_wait_ns(pace, now_ns, block, rate);
        frames += block;
        long long played_ns = frames * second_ns / rate;
        ASSERT_LE(played_ns, now_ns + now_ns / 200 + sound_max_lead_ns + 2 * block * second_ns / rate)
            << "ahead at " << double(now_ns) / second_ns << " s";
        ASSERT_GE(played_ns, now_ns) << "behind at " << double(now_ns) / second_ns << " s";
    }
}

// The game stopped for five seconds (SIGSTOP, a suspended laptop): the
// device is then behind the clock, and the lost time is not made up by
// mixing five seconds at once.
TEST(sound_pace, time_lost_is_not_made_up_in_a_burst)
{
    sound_pace pace;
    long long now_ns = 0, frames = 0;
    while (now_ns < 10 * second_ns) {
        now_ns += sound_pace_wait_ns(pace, now_ns, block, rate);
        frames += block;
    }
    now_ns += 5 * second_ns;
    long long frames_before = frames;
    long long resumed_ns = now_ns;
    while (now_ns == resumed_ns) {
        now_ns += sound_pace_wait_ns(pace, now_ns, block, rate);
        frames += block;
    }
    EXPECT_LE((frames - frames_before) * second_ns / rate, sound_max_lead_ns + 2 * block * second_ns / rate);
}

} // namespace
