#include "platform/record/record_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int record_fd = -1;
int last_error = 0;

bool failed()
{
    last_error = errno;
    return false;
}

// Device and inode: which file a name or a descriptor leads to.
file_identity identity_of(const struct stat &st)
{
    return {true, static_cast<unsigned long long>(st.st_dev),
            static_cast<unsigned long long>(st.st_ino)};
}

} // namespace

file_identity identity_of_file(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 ? identity_of(st) : file_identity{};
}

file_identity identity_of_standard_stream(int stream)
{
    struct stat st;
    return fstat(stream, &st) == 0 ? identity_of(st) : file_identity{};
}

const char *record_file_open(const char *path, file_identity &identity, bool &created)
{
    // O_APPEND: after a failed write is cut off, the end line goes right
    // after the last whole pass.
    const int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC;
    // Whether this made the file, so that a refused recording leaves none
    // behind: made only where none was (a name that appeared in between, or
    // a link to nothing, is opened as before, and kept).
    int fd = open(path, flags);
    created = false;
    if (fd < 0 && errno == ENOENT) {
        fd = open(path, flags | O_CREAT | O_EXCL, 0666);
        created = fd >= 0;
        if (fd < 0 && errno == EEXIST)
            fd = open(path, flags | O_CREAT, 0666);
    }
    if (fd < 0)   // ENXIO: a FIFO nobody reads
        return errno == ENXIO ? "not a regular file" : std::strerror(errno);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return "not a regular file";
    }
    identity = identity_of(st);
    record_fd = fd;
    return nullptr;
}

bool record_file_lock()
{
    return flock(record_fd, LOCK_EX | LOCK_NB) == 0;
}

bool record_file_remove_unless_held(const char *path)
{
    // Locked while it goes: a game opening it meanwhile finds the lock taken
    // (refused), or finds it after it went.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st;
    bool removed = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                   flock(fd, LOCK_EX | LOCK_NB) == 0 && unlink(path) == 0;
    close(fd);
    return removed;
}

bool record_file_truncate(unsigned long long size)
{
    return ftruncate(record_fd, static_cast<off_t>(size)) == 0 || failed();
}

bool record_file_write(const char *bytes, std::size_t size)
{
    for (std::size_t at = 0; at < size;) {
        ssize_t n = write(record_fd, bytes + at, size - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failed();
        at += static_cast<std::size_t>(n);
    }
    return true;
}

bool record_file_close()
{
    int fd = record_fd;
    record_fd = -1;
    return close(fd) == 0 || failed();
}

const char *record_file_error()
{
    return std::strerror(last_error);
}
