// The recording's file, the system's side of session_record.cpp
// (record_file_posix.cpp, record_file_win32.cpp). One file at a time.
#pragma once

#include <cstddef>

// Which file a name leads to, so that the recording is never the playback.
struct file_identity {
    bool known = false;
    unsigned long long device = 0;
    unsigned long long file = 0;
};
file_identity identity_of_file(const char *path);
// The file behind standard output (1) or standard error (2), where it is one.
file_identity identity_of_standard_stream(int stream);

// Opens a regular file for writing at its end, creating it, neither
// truncating it nor waiting (a FIFO with no reader). Null when it is open,
// with `identity` the open file's and `created` true when this made it;
// else why not.
const char *record_file_open(const char *path, file_identity &identity, bool &created);
// An exclusive lock, not waited for, held while the file is open: false
// when another game holds it.
bool record_file_lock();
// Removes the file at `path`, a recording, unless a game holds its lock
// (it is recording into it); true when it is gone.
bool record_file_remove_unless_held(const char *path);
bool record_file_truncate(unsigned long long size);
// Writes all the bytes; false on the first failure.
bool record_file_write(const char *bytes, std::size_t size);
bool record_file_close();
// The system's words for the last failure.
const char *record_file_error();
