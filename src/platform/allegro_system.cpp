// The game's platform, machine side: the library, sound card, keyboard and
// mouse, the 60 Hz timer thread and the requests to stop.
#include "platform/platform.h"

#include <atomic>

#include <allegro.h>

#include "platform/allegro_platform.h"
#include "platform/session_record.h"
#include "platform/trace_output.h"

// 60 Hz ticks counted by the timer and not yet run.
std::atomic<int> tick_counter{0};

// The timer callback: one tick, nothing else.
void tick_callback()
{
    tick_counter.fetch_add(1);
}

platform_options platform_settings;

namespace {

std::atomic<int> stop_status{-1};   // -1: nobody asked

} // namespace

void platform_configure(const platform_options &options)
{
    platform_settings = options;
    trace_set_quiet(options.quiet);
    session_configure(options, platform_request_stop);
}

void platform_request_stop(int status)
{
    int none = -1;
    stop_status.compare_exchange_strong(none, status);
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
    return allegro_init() == 0;
}

int platform_install_sound()
{
    int result = install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
    // Without a usable device the library settles on its silent driver and
    // still reports success; the player deserves to know why nothing plays.
    if (result == 0 && digi_driver && digi_driver->id == DIGI_NONE)
        return -1;
    return result;
}

const char *platform_install_input_and_timer()
{
    if (install_keyboard() != 0)
        return "cannot use the keyboard";
    install_mouse();   // optional: the mouse only skips the splash
    if (install_timer() != 0)
        return "cannot start the timer";
    if (install_int_ex(tick_callback, BPS_TO_TIMER(60)) != 0)
        return "cannot start the 60 Hz tick";
    return nullptr;
}

bool platform_tick_pending()
{
    return session_tick_pending(tick_counter.load());
}

void platform_tick_done()
{
    tick_counter.fetch_sub(1);
    session_tick_done();
}

void platform_discard_ticks()
{
    tick_counter.store(0);
}

void platform_wait_for_tick()
{
    while (tick_counter.load() <= 0 && !platform_stop_requested())
        rest(1);
}

void platform_scene_entered(const char *name)
{
    session_note(std::string("scene ") + name);
}

void platform_track_started(int track)
{
    session_note("music " + std::to_string(track));
}

void platform_music_stopped() {}
