// The desktop platform's system side on Linux: X11 or Wayland chosen for
// SDL, the X server's loss, a semaphore to sleep on (posting one is safe in
// a signal handler), the message box in a child process, the X screen's
// monitors and Mesa's software rasterisers told from a GPU.
#include "platform/desktop/desktop_system.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/extensions/Xrandr.h>
#include <dirent.h>
#include <dlfcn.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/desktop/sdl_platform.h"
#include "platform/record/session_record.h"

namespace {

sem_t wake_signal;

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

void write_to_stderr(const std::string &text)
{
    std::string line = message_line(text.c_str());
    if (write(STDERR_FILENO, line.data(), line.size()) < 0)
        return;
}


} // namespace

bool desktop_prepare_display(std::string &why)
{
    // The identity a desktop groups windows by: X11's class, Wayland's app
    // id. GNOME and KDE match it to the desktop entry of the same name.
    const char *app_id = "io.github.vexhold.vexhold";
    setenv("SDL_VIDEO_X11_WMCLASS", app_id, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", app_id, 0);
    // OpenGL on X11 through EGL: Mesa's GLX crashes (SIGSEGV) when the X
    // server goes away while it sets up the window; EGL's xcb side lets
    // Xlib notice instead, and the game ends as on any display loss.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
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
        why = "no DISPLAY, the game needs a graphical display";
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
    return true;
}

void desktop_display_started()
{
    catch_lost_display();
}

void desktop_allow_late_wakeups()
{
    // How late the kernel may run this thread's timers (and those of threads
    // it starts): --low-power's sleeps may end a little late, gathering wake-ups.
    prctl(PR_SET_TIMERSLACK, 10 * 1000 * 1000UL);
}

void desktop_sleeper_start()
{
    sem_init(&wake_signal, 0, 0);
}

void desktop_sleep_until(long long steady_ns)
{
    // libstdc++'s steady_clock is CLOCK_MONOTONIC.
    timespec until{time_t(steady_ns / 1000000000LL), long(steady_ns % 1000000000LL)};
    sem_clockwait(&wake_signal, CLOCK_MONOTONIC, &until);
}

void desktop_wake()
{
    sem_post(&wake_signal);
}

void desktop_sleeper_drain()
{
    while (sem_trywait(&wake_signal) == 0) {
    }
}

// The box runs in a child process so that the game still acts on a signal
// while it is up (the box is closed then, the game ends as asked). Without
// a box (no display, or it cannot be shown) the message goes to standard
// error.
void desktop_show_message(const char *text)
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
        desktop_sleep_until(desktop_steady_ns() + 50 * 1000000LL);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        write_to_stderr(message);
}

std::string desktop_config_file(const char *name)
{
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/vexhold/" + name;
    if (const char *home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/vexhold/" + name;
    return "";
}

// Asked of the X server: SDL keeps the sizes its outputs had at start-up (a
// screen resized with its outputs off is not news to it), and it knows
// outputs only, not the monitors RandR makes of them (one output can be
// split into two). Xlib and Xrandr are SDL's, reached through the loader.
// The primary monitor first, as SDL orders its displays; the whole screen
// where RandR names no monitor. False elsewhere (Wayland, where SDL's
// outputs are the compositor's own).
bool desktop_monitors(SDL_Window *window, std::vector<SDL_Rect> &monitors)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display *display = info.info.x11.display;
    using root_of = Window (*)(Display *);
    using geometry_of = Status (*)(Display *, Drawable, Window *, int *, int *, unsigned *,
                                   unsigned *, unsigned *, unsigned *);
    using monitors_of = XRRMonitorInfo *(*)(Display *, Window, Bool, int *);
    using free_monitors = void (*)(XRRMonitorInfo *);
    static auto root = reinterpret_cast<root_of>(dlsym(RTLD_DEFAULT, "XDefaultRootWindow"));
    static auto geometry = reinterpret_cast<geometry_of>(dlsym(RTLD_DEFAULT, "XGetGeometry"));
    static auto get_monitors = reinterpret_cast<monitors_of>(dlsym(RTLD_DEFAULT, "XRRGetMonitors"));
    static auto free_list = reinterpret_cast<free_monitors>(dlsym(RTLD_DEFAULT, "XRRFreeMonitors"));
    if (!root || !geometry)
        return false;
    monitors.clear();
    int count = 0;
    XRRMonitorInfo *list = get_monitors && free_list ? get_monitors(display, root(display), True, &count)
                                                     : nullptr;
    for (int i = 0; i < count; ++i) {
        SDL_Rect r{list[i].x, list[i].y, list[i].width, list[i].height};
        if (r.w > 0 && r.h > 0)
            monitors.insert(list[i].primary ? monitors.begin() : monitors.end(), r);
    }
    if (list)
        free_list(list);
    if (!monitors.empty())
        return true;
    Window parent;
    int x, y;
    unsigned width, height, border, depth;
    if (!geometry(display, root(display), &parent, &x, &y, &width, &height, &border, &depth))
        return false;
    monitors.push_back(SDL_Rect{0, 0, int(width), int(height)});
    return true;
}

// Mesa's software rasterisers (llvmpipe, softpipe) cost several times SDL's
// own software renderer for this one textured rectangle a frame, and a busy
// X server more besides.
bool desktop_renderer_on_gpu(SDL_Renderer *r)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED))
        return false;
    using get_string = const unsigned char *(*)(unsigned);
    // EGL may not hand out core functions: then the library SDL loaded.
    auto gl_string = reinterpret_cast<get_string>(SDL_GL_GetProcAddress("glGetString"));
    for (const char *library : {"libOpenGL.so.0", "libGL.so.1", "libGLESv2.so.2"}) {
        if (gl_string)
            break;
        if (void *loaded = dlopen(library, RTLD_LAZY | RTLD_NOLOAD))
            gl_string = reinterpret_cast<get_string>(dlsym(loaded, "glGetString"));
    }
    const unsigned char *name = gl_string ? gl_string(0x1F01) : nullptr;   // GL_RENDERER
    if (!name)
        return true;   // not OpenGL, or it will not say: trust the driver
    const char *text = reinterpret_cast<const char *>(name);
    return !std::strstr(text, "llvmpipe") && !std::strstr(text, "softpipe") &&
           !std::strstr(text, "swrast");
}

// A DRI render node. Without one, OpenGL is only a software rasteriser, and
// merely asking it for a renderer loads LLVM: most of a second of start-up
// and a hundred megabytes, kept for as long as the game runs.
bool desktop_gpu_device_present()
{
    DIR *dri = opendir("/dev/dri");
    if (!dri)
        return false;
    bool found = false;
    while (const dirent *entry = readdir(dri))
        found = found || !std::strncmp(entry->d_name, "renderD", 7);
    closedir(dri);
    return found;
}
