// How start-up gives up: one clear line on standard error, status 1.
#pragma once

#include <string>

// The line is one line whatever names it holds (see message_text.h); a
// caller quotes a name from outside through shown_text, which also cuts it.
[[noreturn]] void startup_failed(const char *format, ...)
    __attribute__((format(printf, 1, 2)));

// The system's side (startup_failure_posix.cpp, startup_failure_win32.cpp):
// shows the line where standard error reaches nobody (a Windows program
// started from its icon), in a box the player closes.
void show_startup_failure(const std::string &line);
