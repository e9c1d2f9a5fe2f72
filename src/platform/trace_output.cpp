// The play trace: one line per update of a run, flushed one by one so a
// watcher sees every tick at once.
#include "platform/trace_output.h"

#include <cstdio>

#include "platform/platform.h"

namespace {

bool quiet = false;

} // namespace

void trace_set_quiet(bool q)
{
    quiet = q;
}

void platform_trace(const char *line)
{
    if (quiet)
        return;
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
