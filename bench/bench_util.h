// Small helpers shared by the benchmark programs.
#pragma once

#include <cstdint>

// CLOCK_MONOTONIC in nanoseconds: the same clock bench/run.sh's launcher
// reads before exec, so the two can be subtracted.
std::int64_t monotonic_ns();

// A field of /proc/self/status in kB (VmHWM, VmRSS), or -1.
long proc_status_kb(const char *field);

// The 800x600 mode the way the game asks for it: full screen, else a window.
// Returns false when neither can be set.
bool set_game_mode();
