// The headless platform: no window, no sound device, no timer thread. Time
// is the count of updates run, input comes from a script.
#pragma once

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/record/replay_script.h"

// Each snap's frame as checksums of blocks this wide and high, row by row.
const int frame_block = 200;

// The log and the frame sums are handed over: the platform closes them
// (replay_close_outputs, replay_finish, or the next replay_begin).
struct replay_options {
    replay_script script;
    std::FILE *log = nullptr;   // event log, or null
    std::string log_name;       // its name, for messages
    std::string frames_dir;     // where snaps go as BMP files; empty: none kept
    std::FILE *frame_sums = nullptr;   // a line per snap: update, block checksums
    std::string frame_sums_name;
    long limit = 1000000;       // stop right after update limit - 1
};

// Sets what the next run of the game plays. Call before run_game().
void replay_begin(const replay_options &options);

// Closes the log and the frame sums, whose lines are then all in place.
void replay_close_outputs();

// Called after every update with the event log, for lines of the caller's.
using update_observer = void (*)(std::FILE *log, long update);
void replay_observe_updates(update_observer observer);

// Updates run so far over the whole program.
long replay_updates_run();

// Writes the "end" line, closes the outputs and checks that every output was
// written: the exit
// status, 1 when something could not be written or a track started over
// another (each told on standard error), else 0.
int replay_finish(const char *why);

// Tracks started and not stopped since: never more than one.
int replay_live_tracks();
