// The game's desktop platform, machine side: SDL2 started with Allegro
// beside it (no system driver, as on the web: SDL has the window, keys and
// sound device, Allegro draws and mixes), the 60 Hz tick from the clock, the
// requests to stop and the sound error message. What differs by operating
// system is in desktop_system_*.cpp.
#include "platform/platform.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include <SDL.h>
#include <allegro.h>

#include "platform/desktop/desktop_system.h"
#include "platform/desktop/game_clock.h"
#include "platform/desktop/sdl_platform.h"
#include "platform/desktop/stop_requests.h"
#include "platform/record/recordings_folder.h"
#include "platform/record/session_record.h"
#include "platform/trace_output.h"

platform_options platform_settings;
std::timed_mutex session_guard;

namespace {

std::atomic<int> stop_status{-1};   // -1: nobody asked

// Up while the main thread sleeps on the system's sleeper (between ticks
// with --low-power, or under a message box): a stop request wakes it.
std::atomic<bool> sleeping{false};

// Ticks come from the clock: the number due since the tick started, less
// those run or dropped. A stalled process finds them all due at once.
game_clock game_time;
bool ticking = false;
long long ticks_taken = 0;
unsigned hold_reasons = 0;   // hold_reason bits
const long long held_wait_ns = 1000000000LL / 60;

long long ticks_due()
{
    return ticking ? clock_ticks_due(game_time, desktop_steady_ns()) : 0;
}

int ticks_pending()
{
    long long pending = ticks_due() - ticks_taken;
    return pending > 1000000 ? 1000000 : int(pending);
}

// Allegro's allegro_message, with no system driver of its own.
void show_message(const char *text)
{
    sleeping.store(true);
    desktop_show_message(text);
    sleeping.store(false);
}

// Every session is kept unless the command line said otherwise; where it
// cannot be, one line says so and the game plays on.
void record_this_session()
{
    std::string folder, made_below, why;
    if (desktop_recordings_folder(folder, made_below, why))
        record_session_into(folder, made_below);
    else
        print_message(why + "; this session is not recorded");
}

void quit_sdl()
{
    SDL_Quit();
}

} // namespace

long long desktop_steady_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void sdl_wake_sleeper()
{
    if (sleeping.load())
        desktop_wake();
}

void platform_configure(const platform_options &options)
{
    // First of all: from here on a stop signal is a clean stop.
    desktop_sleeper_start();
    install_stop_requests();
    platform_settings = options;
    trace_set_quiet(options.quiet);
    trace_set_nonblocking(true);
    if (options.low_power)
        desktop_allow_late_wakeups();
    session_configure(options, platform_request_stop);
    if (options.record_session)
        record_this_session();
    sdl_load_settings();
}

void platform_request_stop(int status)
{
    int none = -1;
    stop_status.compare_exchange_strong(none, status);
    sdl_wake_sleeper();
}

bool platform_stop_requested()
{
    return stop_status.load() >= 0;
}

int platform_stop_status()
{
    int status = stop_status.load();
    return status < 0 ? 0 : status;
}

bool platform_start_library()
{
    // The game's own handlers answer the signals; SDL leaves them alone.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_APP_NAME, "vexhold");
    // Full screen stays up when the player switches to another window.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    std::string why;
    if (!desktop_prepare_display(why)) {
        ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, why.c_str());
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, SDL_GetError());
        return false;
    }
    desktop_display_started();
    std::atexit(quit_sdl);
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
        return false;
    system_driver->message = show_message;
    return true;
}

const char *platform_install_input_and_timer()
{
    sdl_start_pads();
    clock_start(game_time, desktop_steady_ns());
    ticks_taken = 0;
    ticking = true;
    return nullptr;
}

bool platform_tick_pending()
{
    std::lock_guard<std::timed_mutex> hold(session_guard);
    return session_tick_pending(ticks_pending());
}

void platform_tick_done()
{
    ++ticks_taken;
    std::lock_guard<std::timed_mutex> hold(session_guard);
    session_tick_done();
}

void platform_discard_ticks()
{
    ticks_taken = ticks_due();
}

void platform_wait_for_tick()
{
    // The flag goes up before the clock is read, and a stop request posts
    // after it set its status: one of the two always sees the other.
    sleeping.store(true);
    while (ticks_pending() <= 0 && !platform_stop_requested()) {
        // Held, no tick falls due: a tick's time at most, then the events
        // and the window are seen to.
        if (sdl_game_held()) {
            desktop_sleep_until(desktop_steady_ns() + held_wait_ns);
            break;
        }
        desktop_sleep_until(clock_tick_time_ns(game_time, ticks_taken + 1));
    }
    sleeping.store(false);
    // Wake-ups made while this ran and not waited for would only cost empty turns later.
    desktop_sleeper_drain();
    sdl_pump_events();
    if (sdl_game_held())
        sdl_show_again();
}

void sdl_set_game_rate(int percent)
{
    clock_set_rate(game_time, percent, desktop_steady_ns());
}

void sdl_hold_game(bool held, hold_reason reason)
{
    hold_reasons = held ? hold_reasons | reason : hold_reasons & ~unsigned(reason);
    clock_hold(game_time, hold_reasons != 0, desktop_steady_ns());
}

bool sdl_game_held()
{
    return hold_reasons != 0;
}

void platform_scene_entered(const char *name)
{
    std::lock_guard<std::timed_mutex> hold(session_guard);
    session_note(std::string("scene ") + name);
}

void platform_track_started(int track)
{
    std::lock_guard<std::timed_mutex> hold(session_guard);
    session_note("music " + std::to_string(track));
}

void platform_music_stopped() {}
