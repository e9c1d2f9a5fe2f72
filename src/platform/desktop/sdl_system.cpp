// The game's desktop platform, machine side: SDL2 started with Allegro
// beside it (no system driver, as on the web: SDL has the window, keys and
// sound device, Allegro draws and mixes), the 60 Hz tick from the clock, the
// requests to stop, the sound error message and the display's loss.
#include "platform/platform.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <SDL.h>
#include <allegro.h>
#include <dlfcn.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/desktop/sdl_platform.h"
#include "platform/desktop/stop_requests.h"
#include "platform/record/session_record.h"
#include "platform/trace_output.h"

platform_options platform_settings;
std::timed_mutex session_guard;

namespace {

const long long tick_ns = 1000000000LL / 60;

std::atomic<int> stop_status{-1};   // -1: nobody asked

// --low-power sleeps on this between ticks. A semaphore because posting
// one is safe from a signal handler.
sem_t tick_signal;
std::atomic<bool> sleeping{false};

// Ticks come from the clock: the number due since the tick started, less
// those run or dropped. A stalled process finds them all due at once.
long long tick_start_ns = 0;
bool ticking = false;
long long ticks_taken = 0;

long long monotonic_ns()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

long long ticks_due()
{
    return ticking ? (monotonic_ns() - tick_start_ns) / tick_ns : 0;
}

int ticks_pending()
{
    long long pending = ticks_due() - ticks_taken;
    return pending > 1000000 ? 1000000 : int(pending);
}

// The X server went away (killed, or the session ended). Xlib would call
// exit() on whichever thread noticed, running the exit handlers beside the
// other threads, and nothing of the display's state can be trusted any
// more: the recording is closed, one line said, and the process ends here.
int end_on_lost_display(void *)
{
    static std::atomic<bool> ending{false};
    if (ending.exchange(true))
        for (;;)
            pause();   // another thread is ending the game
    // The main thread holds the guard only for moments, never inside Xlib.
    if (session_guard.try_lock_for(std::chrono::milliseconds(500)))
        session_close();
    const char *name = std::getenv("DISPLAY");
    const char *parts[] = {"vexhold: lost the display ", name ? name : "",
                           " (the X server closed the connection)\n"};
    for (const char *part : parts)
        if (write(STDERR_FILENO, part, std::strlen(part)) < 0)
            break;
    _exit(1);
}

// SDL's X11 side uses Xlib, which the process has loaded with SDL: its
// connection-lost hook is set through the loader, so the game itself needs
// no X11 headers or link. Set before SDL opens the display and again after
// (in case SDL put its own in between).
void catch_lost_display()
{
    using io_error_handler = int (*)(void *);
    using set_handler = io_error_handler (*)(io_error_handler);
    if (auto set = reinterpret_cast<set_handler>(dlsym(RTLD_DEFAULT, "XSetIOErrorHandler")))
        set(end_on_lost_display);
}

// How late the kernel may run this thread's timers (and those of threads
// it starts): --low-power's sleeps may end a little late, gathering wake-ups.
void set_timer_slack(unsigned long slack_ns)
{
    prctl(PR_SET_TIMERSLACK, slack_ns);
}

void write_to_stderr(const std::string &text)
{
    std::string line = "vexhold: " + text;
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    for (char &c : line)
        if (c == '\n')
            c = ' ';
    line += '\n';
    if (write(STDERR_FILENO, line.data(), line.size()) < 0)
        return;
}

// Allegro's allegro_message, with no system driver of its own: SDL's
// message box. It runs in a child process so that the game still acts on
// a signal while the box is up (the box is closed then, the game ends as
// asked). Without a box (no display, or it cannot be shown) the message
// goes to standard error.
void show_message(const char *text)
{
    std::string message(text);
    pid_t child = fork();
    if (child == 0) {
        // A group of its own: whatever SDL starts to show the box goes with it.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (int number : {SIGINT, SIGTERM, SIGHUP})
            signal(number, SIG_DFL);
        bool shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "vexhold", message.c_str(),
                                              nullptr) == 0;
        _exit(shown ? 0 : 1);
    }
    if (child < 0) {
        write_to_stderr(message);
        return;
    }
    setpgid(child, child);   // before the child does it, whichever runs first
    int status = 0;
    sleeping.store(true);
    for (;;) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR))
            break;
        if (platform_stop_requested()) {
            kill(-child, SIGKILL);
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            status = 0;
            break;
        }
        timespec until;
        clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_nsec += 50 * 1000000L;
        if (until.tv_nsec >= 1000000000L) {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000L;
        }
        sem_clockwait(&tick_signal, CLOCK_MONOTONIC, &until);
    }
    sleeping.store(false);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        write_to_stderr(message);
}

void quit_sdl()
{
    SDL_Quit();
}

} // namespace

void sdl_wake_sleeper()
{
    if (sleeping.load())
        sem_post(&tick_signal);
}

void platform_configure(const platform_options &options)
{
    // First of all: from here on a stop signal is a clean stop.
    sem_init(&tick_signal, 0, 0);
    install_stop_requests();
    platform_settings = options;
    trace_set_quiet(options.quiet);
    trace_set_nonblocking(true);
    if (options.low_power)
        set_timer_slack(10 * 1000 * 1000UL);
    session_configure(options, platform_request_stop);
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
    // The identity a desktop groups windows by: X11's class, Wayland's app id.
    setenv("SDL_VIDEO_X11_WMCLASS", "vexhold", 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "vexhold", 0);
    SDL_SetHint(SDL_HINT_APP_NAME, "vexhold");
    // OpenGL on X11 through EGL: Mesa's GLX crashes (SIGSEGV) when the X
    // server goes away while it sets up the window; EGL's xcb side lets
    // Xlib notice instead, and the game ends as on any display loss.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Full screen stays up when the player switches to another window.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // A desktop's display only: the native Wayland one where there is one,
    // else X11 (XWayland too). SDL would otherwise settle on its off-screen
    // driver and run the game with nothing shown. SDL_VIDEODRIVER, set by
    // the player, still chooses.
    std::string drivers;
    if (const char *wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland)
        drivers += "wayland,";
    if (const char *x11 = std::getenv("DISPLAY"); x11 && *x11)
        drivers += "x11,";
    if (drivers.empty() && !std::getenv("SDL_VIDEODRIVER")) {
        ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, "no display");
        return false;
    }
    // The game reads keys, never text: on X11 it has no use for the locale's
    // Compose table, which libX11 otherwise parses when an input method opens.
    if (drivers == "x11,")
        setenv("XCOMPOSEFILE", "/dev/null", 1);
    if (!drivers.empty()) {
        drivers.pop_back();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    catch_lost_display();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, SDL_GetError());
        return false;
    }
    catch_lost_display();
    std::atexit(quit_sdl);
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
        return false;
    system_driver->message = show_message;
    return true;
}

const char *platform_install_input_and_timer()
{
    sdl_start_pads();
    tick_start_ns = monotonic_ns();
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
        long long next = tick_start_ns + (ticks_taken + 1) * tick_ns;
        timespec until{time_t(next / 1000000000LL), long(next % 1000000000LL)};
        sem_clockwait(&tick_signal, CLOCK_MONOTONIC, &until);
    }
    sleeping.store(false);
    // Posts made while this ran and not waited for would only cost empty turns later.
    while (sem_trywait(&tick_signal) == 0) {
    }
    sdl_pump_events();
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
