// A session's input written as a replay script while the player plays
// (--record), and a recording played back on the real display (--play).
// The game's platform calls these from its tick and input hooks; they touch
// no library, so the tests drive them headless too.
#pragma once

#include <string>

#include "platform/platform.h"

// Opens the recording and reads the playback that the options name, before
// anything else starts. An unwritable recording (also: not a regular file,
// or one another game is recording into: a lock says so) ends the program
// with a message and status 1; a damaged, empty or oversized playback, or a
// recording into the very file played, with a message and status 2, as
// vexhold-replay does. `request_stop` is how the playback ends the game: at
// the recording's end, or on a real Esc.
void session_configure(const platform_options &options, void (*request_stop)(int status));

// Records into `path`, a file this makes, as --record does: true once it
// records. False with `why` empty when a file of that name is already there
// (left alone), else with why it cannot. Its failures later are told in one
// line but leave the exit status alone.
bool session_record_new_file(const std::string &path, std::string &why);

// Should the pass run one more update, `ticks_counted` real ticks waiting?
// Plain or recording: while a tick waits. Playing: a pass of the recorded
// size starts once that many ticks have come, and runs exactly that size.
bool session_tick_pending(int ticks_counted);

// After each update.
void session_tick_done();

// Playing: is the next pass of the recording already due with
// `ticks_counted` ticks waiting (it is watched faster than it was played)?
bool session_pass_due(int ticks_counted);

// The input just read from the keyboard and mouse: kept in the recording,
// or, when playing, replaced by the recording's.
void session_input(input_state &input);

// A scene or music change, kept in the recording as a comment in the form
// of vexhold-replay's log ("# 121 scene menu").
void session_note(const std::string &event);

// Finishes the recording now: writes what is pending and the end line,
// and closes it. Runs at exit by itself; safe to call again (nothing more
// happens), and nothing happens without a recording.
void session_close();

// True once a write of the recording failed. It is told on standard error
// at once; the file keeps every whole pass before it and ends there (with
// an end line where there was room), and nothing more is recorded.
bool session_record_failed();

// The updates whose lines are in the recording so far (whole passes): a
// copy taken while the game runs ends with "N end" for this N.
long session_recorded_updates();
