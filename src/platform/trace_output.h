// The play trace on standard output.
#pragma once

// Whether trace lines are written at all (--quiet turns them off).
void trace_set_quiet(bool quiet);
