#include "platform/desktop/stop_requests.h"

#include "platform/desktop/sdl_platform.h"

// windows.h names a BITMAP of its own; the game's is Allegro's.
#define BITMAP WINDOWS_BITMAP
#include <windows.h>
#undef BITMAP

namespace {

// Windows has no signals to end a program with; a console sends these
// events instead, on a thread of their own. They end the game with the
// status the matching signal gives on Linux: Ctrl+C as SIGINT (130),
// Ctrl+Break as SIGTERM (143), a closed console or session as SIGHUP (129).
BOOL WINAPI on_console_event(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT: platform_request_stop(130); return TRUE;
    case CTRL_BREAK_EVENT: platform_request_stop(143); return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        platform_request_stop(129);
        // The process ends when this returns: the game winds down meanwhile
        // and its own exit ends this thread first.
        Sleep(4000);
        return TRUE;
    default: return FALSE;
    }
}

} // namespace

void install_stop_requests()
{
    static bool installed = false;
    if (!installed)
        installed = SetConsoleCtrlHandler(on_console_event, TRUE);
}
