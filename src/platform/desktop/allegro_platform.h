// What the game's own platform files share among themselves.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/platform.h"

extern std::atomic<int> tick_counter;    // 60 Hz ticks counted, not yet run
extern platform_options platform_settings;

// Held by the main thread around each call into the recording, never across
// a call to the library: whichever thread sees the X server go away takes
// it to close the recording with the main thread stopped outside.
extern std::timed_mutex session_guard;

// Asks the game to end with `status`; the first request wins.
void platform_request_stop(int status);

// Keeps presses shorter than an update (after the keyboard and mouse).
void input_install_tap_latch();

// The first joystick, when there is one (after the timer).
void input_install_gamepad();
