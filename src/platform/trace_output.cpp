// The play trace: one line per update of a run, flushed one by one so a
// watcher sees every tick at once.
#include "platform/trace_output.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace {

bool quiet = false;
bool nonblocking = false;
bool reader_gone = false;     // the pipe's reader left (or stdout cannot be written)
std::string write_error;      // what the write that ended the trace said; empty: the reader left
long dropped = 0;
std::string unwritten;        // the tail of a line a short write left behind

// Writes as much of `unwritten` as goes without waiting; true when all of it went.
bool write_unwritten()
{
    while (!unwritten.empty()) {
        const char *error = nullptr;
        long n = trace_write_some(unwritten.data(), unwritten.size(), &error);
        if (n < 0) {
            reader_gone = true;
            write_error = error ? error : "";
            unwritten.clear();
            return false;
        }
        if (n == 0)
            return false;
        unwritten.erase(0, static_cast<std::size_t>(n));
    }
    return true;
}

void trace_without_waiting(const char *line)
{
    // A line goes whole or not at all: the tail of an earlier one first.
    if (reader_gone || !write_unwritten()) {
        ++dropped;
        return;
    }
    unwritten.assign(line);
    unwritten += '\n';
    std::size_t whole = unwritten.size();
    // Not a byte of it went, or the reader left halfway: dropped. A tail
    // left by a short write goes first next time.
    if (!write_unwritten() && (reader_gone || unwritten.size() == whole)) {
        unwritten.clear();
        ++dropped;
    }
}

void report_at_exit()
{
    trace_report_dropped();
}

} // namespace

void trace_set_quiet(bool q)
{
    quiet = q;
}

void trace_set_nonblocking(bool on)
{
    static bool report_registered = false;
    nonblocking = on;
    trace_stream_set_nonblocking(on);
    if (!on)
        return;
    if (!report_registered)
        std::atexit(report_at_exit);
    report_registered = true;
}

long trace_dropped_lines()
{
    return dropped;
}

void trace_report_dropped()
{
    if (dropped > 0) {
        std::string why = "standard output was not read fast enough";
        if (reader_gone)
            why = write_error.empty()
                      ? "standard output was closed"
                      : "cannot write to standard output (" + write_error + ")";
        std::fprintf(stderr, "vexhold: %ld trace line%s not written: %s\n", dropped,
                     dropped == 1 ? "" : "s", why.c_str());
    }
    dropped = 0;
    reader_gone = false;
    write_error.clear();
    unwritten.clear();
}

void platform_trace(const char *line)
{
    if (quiet)
        return;
    if (nonblocking) {
        trace_without_waiting(line);
        return;
    }
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
