// Every session of the desktop game is kept: recorded into the player's
// recordings folder, one file a session named by its start time, the newest
// few kept. The folder itself is the system's to say (desktop_system_*).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

const std::size_t recordings_kept = 20;

// A session's start, in UTC, to the millisecond.
struct session_start {
    int year, month, day, hour, minute, second, millisecond;
};

// The file name of a session started at `start`: 2026-12-18T06-30-05-123.script,
// or with `counter` above 1 (two started in the same millisecond)
// 2026-12-18T06-30-05-123_2.script. Names sort as the starts do.
std::string recording_file_name(const session_start &start, int counter);

// The names among `names` (a folder's files) to remove so that only the
// newest `kept` recordings stay, oldest first. Names that are no recording's
// are never chosen.
std::vector<std::string> recordings_to_remove(const std::vector<std::string> &names,
                                              std::size_t kept);

// Records this session into a new file in `folder`, made with the folders
// above it from `made_below` down (that one must be there: the player's home),
// then removes all but the newest recordings there, never one a running game
// holds. Any failure is one line on standard error; the game plays on
// unrecorded.
void record_session_into(const std::string &folder, const std::string &made_below);

// Removes from `folder` all but the newest `kept` recordings, never one a
// running game holds.
void remove_old_recordings(const std::string &folder, std::size_t kept);
