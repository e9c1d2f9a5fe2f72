#include "platform/startup_failure.h"

#include <cstdio>

#include <io.h>
#include <windows.h>

void show_startup_failure(const std::string &line)
{
    // Started from its icon, the game's standard error is NUL (a character
    // device that is no console, see keep_standard_streams_open): nobody
    // would read the line there.
    auto err = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr)));
    DWORD mode;
    if (err != INVALID_HANDLE_VALUE && GetFileType(err) == FILE_TYPE_CHAR &&
        !GetConsoleMode(err, &mode))
        MessageBoxA(nullptr, line.c_str(), "vexhold", MB_OK | MB_ICONERROR);
}
