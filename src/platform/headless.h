// The headless platform: no window, no sound device, no timer thread. Time
// is the count of updates run, input comes from a script.
#pragma once

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/replay_script.h"

struct replay_options {
    replay_script script;
    std::FILE *log = nullptr;   // event log, or null
    std::string frames_dir;     // where snaps go; empty: none kept
    long limit = 1000000;       // stop right after update limit - 1
};

// Sets what the next run of the game plays. Call before run_game().
void replay_begin(const replay_options &options);

// Called after every update with the event log, for lines of the caller's.
using update_observer = void (*)(std::FILE *log, long update);
void replay_observe_updates(update_observer observer);

// Updates run so far over the whole program.
long replay_updates_run();

// Writes the "end" line for a normal end of the main flow.
void replay_log_end(const char *why);
