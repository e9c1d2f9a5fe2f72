// The trace's writes that never wait, on POSIX systems.
#include "platform/trace_output.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Into a pipe the trace writes through a description of its own opened
// with O_NONBLOCK (the shared one stays as the caller made it): a write
// then goes where the pipe has room, even into a one-page pipe that poll
// calls full as soon as a line is in it.
int own_pipe_fd = -1;

int trace_fd()
{
    return own_pipe_fd >= 0 ? own_pipe_fd : STDOUT_FILENO;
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

} // namespace

void trace_stream_set_nonblocking(bool on)
{
    if (own_pipe_fd >= 0)
        close(own_pipe_fd);
    own_pipe_fd = -1;
    if (!on)
        return;
    struct stat st;
    if (fstat(STDOUT_FILENO, &st) == 0 && S_ISFIFO(st.st_mode))
        own_pipe_fd = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // Writing to a pipe nobody reads any more reports EPIPE instead of
    // killing the game.
    std::signal(SIGPIPE, SIG_IGN);
}

long trace_write_some(const char *bytes, std::size_t size, const char **error)
{
    for (;;) {
        if (!room_on_stdout())
            return 0;
        ssize_t n = write(trace_fd(), bytes, size);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        *error = errno == EPIPE ? nullptr : std::strerror(errno);
        return -1;
    }
}
