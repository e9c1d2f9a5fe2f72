/*
 * Reads a regular file whole into memory in chunks, checking the size bound both before and during
 * the read.
 */
#include "platform/file_bytes.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

bool read_file_bytes(const char *path, std::vector<unsigned char> &bytes, std::size_t max_size,
                     const char **why)
{
    const char *unused;
    if (!why)
        why = &unused;
    unsigned long long size = 0;
    int fd = open_regular_file(path, size, why);
    if (fd < 0)
        return false;
    if (size > max_size) {
        *why = file_too_large;
        close(fd);
        return false;
    }
    // Failures above leave the caller's bytes untouched; one from here on may leave part of the
    // file in them.
    bytes.clear();
    unsigned char chunk[65536];
    for (;;) {
        auto got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means end of file and success, with a null reason; the error text is taken before
        // close can change errno.
        if (got <= 0) {
            *why = got < 0 ? std::strerror(errno) : nullptr;
            close(fd);
            return got == 0;
        }
        // A file that grows while it is read is still held to the bound.
        if (bytes.size() + static_cast<std::size_t>(got) > max_size) {
            close(fd);
            *why = file_too_large;
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}
