// The trace's writes that never wait, on Windows.
#include "platform/trace_output.h"

#include <io.h>
#include <windows.h>

#include "platform/system_error_win32.h"

namespace {

HANDLE standard_output()
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(1));
}

// Whether the trace switched the pipe on standard output to not waiting.
bool pipe_set_nowait = false;

} // namespace

void trace_stream_set_nonblocking(bool on)
{
    HANDLE out = standard_output();
    // A pipe in PIPE_NOWAIT mode takes what it has room for and returns at
    // once. A file or console takes every line at once anyway.
    if (on != pipe_set_nowait && GetFileType(out) == FILE_TYPE_PIPE) {
        DWORD mode = (on ? PIPE_NOWAIT : PIPE_WAIT) | PIPE_READMODE_BYTE;
        if (SetNamedPipeHandleState(out, &mode, nullptr, nullptr) || !on)
            pipe_set_nowait = on;
    }
}

long trace_write_some(const char *bytes, std::size_t size, const char **error)
{
    DWORD written = 0;
    if (WriteFile(standard_output(), bytes, static_cast<DWORD>(size), &written, nullptr))
        return static_cast<long>(written);
    DWORD code = GetLastError();
    // A pipe whose reader closed its end says one of these.
    *error = code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE ? nullptr
                                                                : system_error_words(code);
    return -1;
}
