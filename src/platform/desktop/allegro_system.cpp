// The game's platform, machine side: the library, sound card, keyboard and
// mouse, the 60 Hz timer thread and the requests to stop.
#include "platform/platform.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <allegro.h>
#include <semaphore.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "platform/desktop/allegro_platform.h"
#include "platform/desktop/stop_requests.h"
#include "platform/record/session_record.h"
#include "platform/trace_output.h"
#include "platform/desktop/x11_window.h"

// 60 Hz ticks counted by the timer and not yet run.
std::atomic<int> tick_counter{0};

namespace {

// --low-power sleeps on this between ticks. A semaphore because posting
// one is safe from the timer thread and from a signal handler alike.
sem_t tick_signal;
std::atomic<bool> sleeping_for_tick{false};

// Wakes the main thread if it sleeps in platform_wait_for_tick.
void wake_tick_sleeper()
{
    if (sleeping_for_tick.load())
        sem_post(&tick_signal);
}

// How late the kernel may run a thread's timers; a new thread takes the
// value of the thread that starts it.
void set_timer_slack_for_new_threads(unsigned long slack_ns)
{
    prctl(PR_SET_TIMERSLACK, slack_ns);
}

// The game reads keys, never text, so it has no use for the locale's
// Compose table, which libX11 otherwise parses (two thirds of start-up)
// when the keyboard opens its input method.
void skip_compose_table()
{
    setenv("XCOMPOSEFILE", "/dev/null", 1);
}

} // namespace

// The timer callback: one tick, and a wake-up for a main thread asleep.
void tick_callback()
{
    tick_counter.fetch_add(1);
    wake_tick_sleeper();
}

platform_options platform_settings;
std::timed_mutex session_guard;

namespace {

std::atomic<int> stop_status{-1};   // -1: nobody asked

// The X server went away (killed, or the session ended). Xlib would call
// exit() on whichever thread noticed, running the exit handlers beside the
// other threads (aborts, or a deadlock in the library's shutdown), and
// nothing of the library's state can be trusted any more: the recording is
// closed, one line said, and the process ends here, without exit handlers.
[[noreturn]] void end_on_lost_display(const char *display_name)
{
    static std::atomic<bool> ending{false};
    if (ending.exchange(true))
        for (;;)
            pause();   // another thread is ending the game
    // The main thread holds the guard only for moments, never inside Xlib.
    if (session_guard.try_lock_for(std::chrono::milliseconds(500)))
        session_close();
    const char *parts[] = {"vexhold: lost the display ", display_name ? display_name : "",
                           " (the X server closed the connection)\n"};
    for (const char *part : parts)
        if (write(STDERR_FILENO, part, std::strlen(part)) < 0)
            break;
    _exit(1);
}

} // namespace

void platform_configure(const platform_options &options)
{
    platform_settings = options;
    trace_set_quiet(options.quiet);
    trace_set_nonblocking(true);
    // Allegro's input and sound thread, started by allegro_init, wakes every
    // millisecond to see whether 10 ms have passed: with --low-power it may
    // wake up to 10 ms late, which gathers those wake-ups.
    if (options.low_power)
        set_timer_slack_for_new_threads(10 * 1000 * 1000UL);
    session_configure(options, platform_request_stop);
}

void platform_request_stop(int status)
{
    int none = -1;
    stop_status.compare_exchange_strong(none, status);
    wake_tick_sleeper();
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
    remember_ignored_signals();
    skip_compose_table();
    x11_on_connection_lost(end_on_lost_display);
    if (allegro_init() != 0)
        return false;
    install_stop_requests();
    return true;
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
    input_install_tap_latch();
    // The timer thread keeps its ticks within a millisecond.
    if (platform_settings.low_power)
        set_timer_slack_for_new_threads(1000 * 1000UL);
    if (install_timer() != 0)
        return "cannot start the timer";
    sem_init(&tick_signal, 0, 0);
    if (install_int_ex(tick_callback, BPS_TO_TIMER(60)) != 0)
        return "cannot start the 60 Hz tick";
    input_install_gamepad();
    return nullptr;
}

bool platform_tick_pending()
{
    std::lock_guard<std::timed_mutex> hold(session_guard);
    return session_tick_pending(tick_counter.load());
}

void platform_tick_done()
{
    tick_counter.fetch_sub(1);
    std::lock_guard<std::timed_mutex> hold(session_guard);
    session_tick_done();
}

void platform_discard_ticks()
{
    tick_counter.store(0);
}

void platform_wait_for_tick()
{
    // The flag goes up before the counter is read, and the callback raises
    // the counter before it reads the flag: one of the two always sees the
    // other, so no tick is slept through. The timeout is only a safety net.
    sleeping_for_tick.store(true);
    while (tick_counter.load() <= 0 && !platform_stop_requested()) {
        timespec until;
        clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_nsec += 100 * 1000000L;
        if (until.tv_nsec >= 1000000000L) {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000L;
        }
        sem_clockwait(&tick_signal, CLOCK_MONOTONIC, &until);
    }
    sleeping_for_tick.store(false);
    // Posts made while this ran and not waited for would only cost empty turns later.
    while (sem_trywait(&tick_signal) == 0) {
    }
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
