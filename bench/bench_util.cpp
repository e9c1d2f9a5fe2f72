/*
 * Gives the benchmark programs their clock, memory reading, screen mode, option parsing and
 * median; the timing of passes takes the difference of two monotonic clock readings.
 */
#include "bench_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <allegro.h>

std::int64_t monotonic_ns()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

long proc_status_kb(const char *field)
{
    std::FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    std::size_t n = std::strlen(field);
    // The colon must follow the name at once, so a field whose name only begins with `field` does
    // not match; strtol then skips the blanks before the number.
    while (std::fgets(line, sizeof line, f))
        if (!std::strncmp(line, field, n) && line[n] == ':') {
            value = std::strtol(line + n + 1, nullptr, 10);
            break;
        }
    std::fclose(f);
    return value;
}

bool set_game_mode()
{
    return set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, 800, 600, 0, 0) == 0 ||
           set_gfx_mode(GFX_AUTODETECT_WINDOWED, 800, 600, 0, 0) == 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // With an even count this is the upper middle value: four values give index 2. The vector must
    // not be empty.
    return v[v.size() / 2];
}

bool read_passes_and_rounds(int argc, char **argv, long &passes, int &rounds)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--passes"))
            passes = std::atol(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::atoi(argv[i + 1]);
    }
    // Text that atol or atoi cannot read becomes 0 and fails here.
    return passes >= 1 && rounds >= 1;
}

double seconds_for_passes(const std::function<void()> &pass, long n)
{
    std::int64_t start = monotonic_ns();
    for (long i = 0; i < n; ++i)
        pass();
    return double(monotonic_ns() - start) / 1e9;
}
