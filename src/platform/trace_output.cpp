// The play trace: one line per update of a run, flushed one by one so a
// watcher sees every tick at once.
#include "platform/trace_output.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace {

bool quiet = false;
bool nonblocking = false;
bool reader_gone = false;     // the pipe's reader left (or stdout cannot be written)
int write_error = 0;          // what the write that ended the trace said
long dropped = 0;
std::string unwritten;        // the tail of a line a short write left behind
// Into a pipe the trace writes through a description of its own opened
// with O_NONBLOCK (the shared one stays as the caller made it): a write
// then goes where the pipe has room, even into a one-page pipe that poll
// calls full as soon as a line is in it.
int own_pipe_fd = -1;

int trace_fd()
{
    return own_pipe_fd >= 0 ? own_pipe_fd : STDOUT_FILENO;
}

void open_own_pipe()
{
    struct stat st;
    if (own_pipe_fd < 0 && fstat(STDOUT_FILENO, &st) == 0 && S_ISFIFO(st.st_mode))
        own_pipe_fd = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

void close_own_pipe()
{
    if (own_pipe_fd >= 0)
        close(own_pipe_fd);
    own_pipe_fd = -1;
}

// True when fd 1 takes at least one more line without waiting. A pipe
// reports room for a whole page, more than any trace line; only this
// process writes into it, so the room cannot shrink before the write.
bool room_on_stdout()
{
    if (own_pipe_fd >= 0)
        return true;   // a write that finds no room says EAGAIN
    pollfd p{STDOUT_FILENO, POLLOUT, 0};
    // An error or hang-up also answers: the write then says what it is.
    return poll(&p, 1, 0) == 1 && p.revents != 0;
}

// Writes as much of `unwritten` as goes without waiting; true when all of it went.
bool write_unwritten()
{
    while (!unwritten.empty()) {
        if (!room_on_stdout())
            return false;
        ssize_t n = write(trace_fd(), unwritten.data(), unwritten.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return false;
            reader_gone = true;   // EPIPE, or nothing there to write to
            write_error = errno;
            unwritten.clear();
            return false;
        }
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
    close_own_pipe();
    if (!on)
        return;
    open_own_pipe();
    // Writing to a pipe nobody reads any more reports EPIPE instead of
    // killing the game.
    std::signal(SIGPIPE, SIG_IGN);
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
            why = write_error == EPIPE
                      ? "standard output was closed"
                      : std::string("cannot write to standard output (") +
                            std::strerror(write_error) + ")";
        std::fprintf(stderr, "vexhold: %ld trace line%s not written: %s\n", dropped,
                     dropped == 1 ? "" : "s", why.c_str());
    }
    dropped = 0;
    reader_gone = false;
    write_error = 0;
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
