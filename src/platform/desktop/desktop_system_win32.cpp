// The desktop platform's system side on Windows: SDL's own Windows driver,
// aware of each monitor's DPI (real pixels on high-density screens), an
// event to sleep on, the message box, the settings under %APPDATA%.
#include "platform/desktop/desktop_system.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <SDL.h>
#include <windows.h>
#include <mmsystem.h>

#include "platform/system_error_win32.h"

namespace {

HANDLE wake_event = nullptr;
bool fine_timer = false;

// Standard error, with no box: one line, as on the other systems.
void write_to_stderr(const char *text)
{
    std::string line = message_line(text);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

bool desktop_prepare_display(std::string &)
{
    // The game's main is its own, not SDL's.
    SDL_SetMainReady();
    // Real pixels: each monitor's own scale, not a blurred copy Windows
    // stretches.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    // Alt+F4 is the game's to answer (it ends the game like Exit).
    SDL_SetHint(SDL_HINT_WINDOWS_NO_CLOSE_ON_ALT_F4, "1");
    return true;   // Windows always has a desktop
}

void desktop_display_started() {}

// Windows' desktop does not go away under a program.
void desktop_end_if_display_lost() {}
void desktop_watch_display() {}

void desktop_allow_late_wakeups()
{
    // --low-power sleeps to the next tick: at Windows' default 15.6 ms
    // timer the 60 Hz ticks would come in uneven bursts.
    if (!fine_timer && timeBeginPeriod(1) == TIMERR_NOERROR) {
        fine_timer = true;
        std::atexit([] { timeEndPeriod(1); });
    }
}

void desktop_sleeper_start()
{
    if (!wake_event)
        wake_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

void desktop_sleep_until(long long steady_ns)
{
    long long wait_ns = steady_ns - desktop_steady_ns();
    if (wait_ns <= 0)
        return;
    WaitForSingleObject(wake_event, DWORD((wait_ns + 999999) / 1000000));
}

void desktop_wake()
{
    SetEvent(wake_event);
}

void desktop_sleeper_drain()
{
    ResetEvent(wake_event);
}

// The box is modal on this thread; a console's Ctrl+C still ends the game
// from the handler's thread once the box is closed.
void desktop_show_message(const char *text)
{
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "vexhold", text, nullptr) != 0)
        write_to_stderr(text);
}

std::string desktop_config_file(const char *name)
{
    if (const char *appdata = std::getenv("APPDATA"); appdata && *appdata)
        return std::string(appdata) + "\\vexhold\\" + name;
    return "";
}

bool desktop_recordings_folder(std::string &folder, std::string &made_below, std::string &why)
{
    if (const char *local = std::getenv("LOCALAPPDATA"); local && *local) {
        made_below = local;
        folder = made_below + "\\vexhold\\recordings";
        return true;
    }
    why = "LOCALAPPDATA names no folder";
    return false;
}

bool desktop_write_config_file(const char *name, const std::string &text, std::string &why)
{
    std::string path = desktop_config_file(name);
    if (path.empty()) {
        why = "APPDATA is not set";
        return false;
    }
    std::string folder = path.substr(0, path.find_last_of('\\'));
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        why = system_error_words(GetLastError());
        return false;
    }
    std::string fresh = path + ".new";
    HANDLE file = CreateFileA(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = system_error_words(GetLastError());
        return false;
    }
    DWORD written = 0;
    bool whole = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) &&
                 written == text.size() && FlushFileBuffers(file);
    DWORD error = GetLastError();
    CloseHandle(file);
    if (whole && MoveFileExA(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    why = system_error_words(whole ? GetLastError() : error);
    DeleteFileA(fresh.c_str());
    return false;
}

bool desktop_pause_on_focus_loss_by_default()
{
    return true;   // the zip's vexhold.exe is the installed game on Windows
}

bool desktop_monitors(SDL_Window *, std::vector<SDL_Rect> &)
{
    return false;   // SDL follows the monitors' changes on Windows
}

void desktop_show_window(SDL_Window *window)
{
    SDL_ShowWindow(window);
}

bool desktop_gpu_device_present()
{
    return true;
}

bool desktop_renderer_on_gpu(SDL_Renderer *)
{
    return true;
}
