// Opening the game's files and the standard streams on POSIX systems.
#include "platform/file_bytes.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int open_regular_file(const char *path, unsigned long long &size, const char **why)
{
    // O_NONBLOCK: opening a FIFO with no writer would wait for one forever.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return -1;
    }
    struct stat st;
    bool known = fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        *why = known && S_ISDIR(st.st_mode) ? "it is a folder" : "not a regular file";
        close(fd);
        return -1;
    }
    size = static_cast<unsigned long long>(st.st_size);
    return fd;
}

bool file_missing(const char *path)
{
    struct stat st;
    return stat(path, &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool enter_data_folder(const std::string &folder, std::string &why)
{
    if (folder.empty() || chdir(folder.c_str()) == 0)
        return true;
    why = std::strerror(errno);
    return false;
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
