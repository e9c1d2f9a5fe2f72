// The play trace on standard output.
#pragma once

#include <cstddef>

// Whether trace lines are written at all (--quiet turns them off).
void trace_set_quiet(bool quiet);

// The game's platform never waits on whoever reads standard output: a line
// that does not fit into the pipe at once is dropped, and a reader that has
// gone ends the trace instead of the game (SIGPIPE is ignored from here on).
// Without this the trace is written whole, waiting as long as it takes,
// which is what vexhold-replay's byte-exact output needs.
void trace_set_nonblocking(bool nonblocking);

// Lines dropped so far in non-blocking mode.
long trace_dropped_lines();

// Writes one note on standard error naming the lines dropped, if any, and
// starts counting again. Runs at exit in non-blocking mode.
void trace_report_dropped();

// The system's side, in trace_output_posix.cpp or trace_output_win32.cpp.
// Makes standard output's writes never wait (or wait again).
void trace_stream_set_nonblocking(bool nonblocking);
// Writes what goes of the bytes at once: how many went (0: no room now),
// or -1 when nothing can be written there any more, with `error` null when
// the reader left, else the system's words.
long trace_write_some(const char *bytes, std::size_t size, const char **error);
