#include "platform/file_bytes.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const too_large = "larger than any file the game reads";

} // namespace

bool read_file_bytes(const char *path, std::vector<unsigned char> &bytes, std::size_t max_size,
                     const char **why)
{
    const char *unused;
    if (!why)
        why = &unused;
    // O_NONBLOCK: opening a FIFO with no writer would wait for one forever.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    struct stat st;
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular || static_cast<unsigned long long>(st.st_size) > max_size) {
        *why = regular ? too_large : S_ISDIR(st.st_mode) ? "it is a folder" : "not a regular file";
        close(fd);
        return false;
    }
    bytes.clear();
    unsigned char chunk[65536];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            *why = got < 0 ? std::strerror(errno) : nullptr;
            close(fd);
            return got == 0;
        }
        // A file that grows while it is read is still held to the bound.
        if (bytes.size() + static_cast<std::size_t>(got) > max_size) {
            close(fd);
            *why = too_large;
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

bool file_missing(const char *path)
{
    struct stat st;
    return stat(path, &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

void keep_standard_streams_open()
{
    // A descriptor of 0, 1 or 2 left closed would be handed to the next file
    // opened (the X connection, the recording), and the trace or the
    // libraries' messages would be written into it. Lower ones are open by
    // the time each is opened, so /dev/null lands on the closed one.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF)
            open("/dev/null", O_RDWR);
}

void fail_writes_past_size_limit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
