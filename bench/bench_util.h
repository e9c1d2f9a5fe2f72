// Small helpers shared by the benchmark programs.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// CLOCK_MONOTONIC in nanoseconds: the same clock bench/run.sh's launcher
// reads before exec, so the two can be subtracted.
std::int64_t monotonic_ns();

// A field of /proc/self/status in kB (VmHWM, VmRSS), or -1.
long proc_status_kb(const char *field);

// The 800x600 mode the way the game asks for it: full screen, else a window.
// Returns false when neither can be set.
bool set_game_mode();

// Wall seconds that n runs of `pass` take.
double seconds_for_passes(const std::function<void()> &pass, long n);

// The middle value (of a copy).
double median(std::vector<double> v);

// Reads "--passes N" and "--rounds R" into the two (kept when absent);
// false when either is below 1.
bool read_passes_and_rounds(int argc, char **argv, long &passes, int &rounds);
