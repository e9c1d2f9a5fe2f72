// Opening the game's files and the standard streams on Windows.
#include "platform/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <direct.h>
#include <sys/stat.h>
#include <windows.h>

int open_regular_file(const char *path, unsigned long long &size, const char **why)
{
    // The C library cannot open a folder at all; say what POSIX systems say.
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *why = "it is a folder";
        return -1;
    }
    int fd = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        *why = std::strerror(errno);
        return -1;
    }
    // Devices (NUL, CON, a pipe) are not read: they may never end.
    struct _stat64 st;
    if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
        *why = "not a regular file";
        _close(fd);
        return -1;
    }
    size = static_cast<unsigned long long>(st.st_size);
    return fd;
}

bool file_missing(const char *path)
{
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        return false;
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool enter_data_folder(const std::string &folder, std::string &why)
{
    if (!folder.empty()) {
        if (_chdir(folder.c_str()) == 0)
            return true;
        why = std::strerror(errno);
        return false;
    }
    // The program's own folder, by its wide name: any characters a path
    // may hold, whatever the code page.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()));
        if (length == 0)
            break;
        if (length < path.size()) {
            path.resize(length);
            std::size_t slash = path.find_last_of(L"\\/");
            if (slash != std::wstring::npos && SetCurrentDirectoryW(path.substr(0, slash + 1).c_str()))
                return true;
            break;
        }
        path.resize(path.size() * 2);
    }
    why = "cannot find the program's own folder";
    return false;
}

namespace {

bool has_handle(std::FILE *stream)
{
    int fd = _fileno(stream);
    return fd >= 0 && _get_osfhandle(fd) >= 0;
}

} // namespace

void keep_standard_streams_open()
{
    std::FILE *streams[] = {stdin, stdout, stderr};
    // A window program started from a console has no streams of its own:
    // --help, --version and the errors go to the console it was typed in.
    // (Streams its starter redirected are kept.)
    if ((!has_handle(stdout) || !has_handle(stderr)) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!has_handle(stdout))
            std::freopen("CONOUT$", "w", stdout);
        if (!has_handle(stderr))
            std::freopen("CONOUT$", "w", stderr);
    }
    // A program started without a console or with a stream closed has no
    // handle behind it: NUL stands in, as /dev/null does elsewhere. And
    // binary mode throughout, or every line written would end in CR LF and
    // the trace would not be the same bytes as on any other system.
    const char *modes[] = {"rb", "wb", "wb"};
    for (int i = 0; i < 3; ++i) {
        if (!has_handle(streams[i]))
            std::freopen("NUL", modes[i], streams[i]);
        int fd = _fileno(streams[i]);
        if (fd >= 0)
            _setmode(fd, _O_BINARY);
    }
}

void fail_writes_past_size_limit()
{
    // Windows has no file-size limit that signals: a write past one fails.
}
