// The play trace on standard output.
#pragma once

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
