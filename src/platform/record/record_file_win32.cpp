#include "platform/record/record_file.h"

#include <windows.h>

#include "platform/system_error_win32.h"

namespace {

HANDLE record_handle = INVALID_HANDLE_VALUE;
DWORD last_error = 0;

bool failed()
{
    last_error = GetLastError();
    return false;
}

// Volume and file index: what device and inode are elsewhere.
file_identity identity_of(HANDLE handle)
{
    file_identity identity;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info))
        identity = {true, info.dwVolumeSerialNumber,
                    static_cast<unsigned long long>(info.nFileIndexHigh) << 32 |
                        info.nFileIndexLow};
    return identity;
}

} // namespace

file_identity identity_of_file(const char *path)
{
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    file_identity identity = identity_of(handle);
    CloseHandle(handle);
    return identity;
}

file_identity identity_of_standard_stream(int stream)
{
    HANDLE handle = GetStdHandle(stream == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        return {};
    return identity_of(handle);
}

const char *record_file_open(const char *path, file_identity &identity, bool &created)
{
    // Shared for reading and writing: another game that finds it locked
    // must still open it to say so, and a reader may follow it.
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        failed();
        return record_file_error();
    }
    created = GetLastError() != ERROR_ALREADY_EXISTS;
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return "not a regular file";
    }
    identity = identity_of(handle);
    record_handle = handle;
    return nullptr;
}

namespace {

// Windows' locks keep other processes from the bytes they cover, so the
// lock covers one byte far past any recording's end: the file itself
// stays readable while the game records.
OVERLAPPED far_byte()
{
    OVERLAPPED at{};
    at.Offset = 0xfffffffe;
    at.OffsetHigh = 0x7fffffff;
    return at;
}

bool lock_far_byte(HANDLE handle)
{
    OVERLAPPED at = far_byte();
    return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
}

} // namespace

bool record_file_lock()
{
    return lock_far_byte(record_handle);
}

bool record_file_remove_unless_held(const char *path)
{
    // A game recording into it holds the lock (and opened it without
    // sharing its deletion, so DeleteFile would fail too).
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    bool free = lock_far_byte(handle);
    if (free) {
        OVERLAPPED at = far_byte();
        UnlockFileEx(handle, 0, 1, 0, &at);
    }
    CloseHandle(handle);
    return free && DeleteFileA(path);
}

bool record_file_truncate(unsigned long long size)
{
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    return (SetFilePointerEx(record_handle, at, nullptr, FILE_BEGIN) &&
            SetEndOfFile(record_handle)) ||
           failed();
}

bool record_file_write(const char *bytes, std::size_t size)
{
    // At the end, as O_APPEND writes elsewhere.
    LARGE_INTEGER none{};
    if (!SetFilePointerEx(record_handle, none, nullptr, FILE_END))
        return failed();
    for (std::size_t at = 0; at < size;) {
        DWORD written = 0;
        if (!WriteFile(record_handle, bytes + at, static_cast<DWORD>(size - at), &written,
                       nullptr) ||
            written == 0)
            return failed();
        at += written;
    }
    return true;
}

bool record_file_close()
{
    HANDLE handle = record_handle;
    record_handle = INVALID_HANDLE_VALUE;
    // Written data reaches the disk: a full one says so here at the latest.
    return (FlushFileBuffers(handle) && CloseHandle(handle)) || failed();
}

const char *record_file_error()
{
    return system_error_words(last_error);
}
