#include "platform/startup_failure.h"

// A desktop started from a menu keeps standard error in the session's log;
// the game's line is there.
void show_startup_failure(const std::string &) {}
