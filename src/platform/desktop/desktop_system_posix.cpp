// The desktop platform's system side on Linux: X11 or Wayland chosen for
// SDL, the X server's loss, a semaphore to sleep on (posting one is safe in
// a signal handler), the message box in a child process, the window shown
// where a window manager missed it, the X screen's monitors and Mesa's
// software rasterisers told from a GPU.
#include "platform/desktop/desktop_system.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <ctime>
#include <condition_variable>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/extensions/Xrandr.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/desktop/sdl_platform.h"
#include "platform/record/session_record.h"

namespace {

sem_t wake_signal;

// Set in the message box's child (see desktop_show_message), which shares
// the game's handlers but none of its duties: the display it loses is the
// game's too, and the game finds that out on its own connection. The child
// ends with this status then, and says nothing.
bool in_message_child = false;
const int child_lost_display = 3;

// Ends the game from whichever thread found it cannot go on, while the main
// thread may be stuck inside a library: the recording closed, `parts` said
// as one line (none for a stop the player asked for), and the process ends
// here with `status`.
[[noreturn]] void end_game_here(int status, std::initializer_list<const char *> parts)
{
    static std::atomic<bool> ending{false};
    if (ending.exchange(true))
        for (;;)
            pause();   // another thread is ending the game
    // The main thread holds the guard only around calls into the recording,
    // never inside a library: it is free as soon as such a call returns.
    session_guard.lock();
    session_close();
    for (const char *part : parts)
        if (write(STDERR_FILENO, part, std::strlen(part)) < 0)
            break;
    _exit(status);
}

// The display went away (the X server or the Wayland compositor killed, or
// the session ended). Nothing of the display's state can be trusted any
// more: the process ends here.
[[noreturn]] void end_game_on_lost_display(const char *name, const char *how)
{
    end_game_here(1, {"vexhold: lost the display ", name, " (", how, ")\n"});
}

// Xlib's connection-lost hook: returning from it would exit() on whichever
// thread noticed, running the exit handlers beside the other threads.
int end_on_lost_display(void *)
{
    if (in_message_child)
        _exit(child_lost_display);
    const char *name = std::getenv("DISPLAY");
    end_game_on_lost_display(name ? name : "", "the X server closed the connection");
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

// Whether the game's X server has gone: on X11, a new connection to it
// fails.
bool x11_display_gone()
{
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return false;
    using open_fn = void *(*)(const char *);
    using close_fn = int (*)(void *);
    auto open = reinterpret_cast<open_fn>(dlsym(RTLD_DEFAULT, "XOpenDisplay"));
    auto close = reinterpret_cast<close_fn>(dlsym(RTLD_DEFAULT, "XCloseDisplay"));
    if (!open || !close)
        return false;
    void *display = open(nullptr);
    if (!display)
        return true;
    close(display);
    return false;
}

// The compositor the game connects to, as libwayland-client names it.
const char *wayland_display_name()
{
    const char *name = std::getenv("WAYLAND_DISPLAY");
    return name && *name ? name : "wayland-0";
}

// SDL 2.26 to 2.28 (Debian 12 has 2.26.5) crash in SDL_Init on a Wayland
// compositor without a seat (no keyboard or pointer: a null input in their
// mouse set-up), and in full screen when the only output goes and comes
// back; from 2.30 on they run on a seat-less compositor. Asked of the library the game runs with, not the
// headers it was built with.
bool sdl_wayland_is_whole()
{
    SDL_version v;
    SDL_GetVersion(&v);
    return SDL_VERSIONNUM(v.major, v.minor, v.patch) >= SDL_VERSIONNUM(2, 30, 0);
}

// Whether the compositor offers a seat: one round trip of its registry,
// through libwayland-client as SDL loads it (the game links no Wayland).
// True when that cannot be told (no library, no compositor to connect to):
// SDL then finds no Wayland to crash on.
bool wayland_has_seat()
{
    static int answer = -1;
    if (answer >= 0)
        return answer;
    answer = 1;
    void *library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return answer;
    using connect_fn = void *(*)(const char *);
    using proxy_fn = void (*)(void *);
    using roundtrip_fn = int (*)(void *);
    using marshal_fn = void *(*)(void *, std::uint32_t, const void *, ...);
    using listen_fn = int (*)(void *, void (**)(void), void *);
    auto connect = reinterpret_cast<connect_fn>(dlsym(library, "wl_display_connect"));
    auto disconnect = reinterpret_cast<proxy_fn>(dlsym(library, "wl_display_disconnect"));
    auto roundtrip = reinterpret_cast<roundtrip_fn>(dlsym(library, "wl_display_roundtrip"));
    auto marshal = reinterpret_cast<marshal_fn>(dlsym(library, "wl_proxy_marshal_constructor"));
    auto listen = reinterpret_cast<listen_fn>(dlsym(library, "wl_proxy_add_listener"));
    auto destroy = reinterpret_cast<proxy_fn>(dlsym(library, "wl_proxy_destroy"));
    const void *registry_interface = dlsym(library, "wl_registry_interface");
    void *display = connect && disconnect && roundtrip && marshal && listen && destroy &&
                            registry_interface
                        ? connect(nullptr)
                        : nullptr;
    if (!display)
        return answer;
    // wl_registry's events: global (name, interface, version), global_remove.
    struct registry_listener {
        void (*global)(void *, void *, std::uint32_t, const char *, std::uint32_t);
        void (*global_remove)(void *, void *, std::uint32_t);
    };
    static const registry_listener listener = {
        [](void *seen, void *, std::uint32_t, const char *interface, std::uint32_t) {
            if (!std::strcmp(interface, "wl_seat"))
                *static_cast<bool *>(seen) = true;
        },
        [](void *, void *, std::uint32_t) {}};
    bool seen = false;
    const std::uint32_t get_registry = 1;   // wl_display's request
    if (void *registry = marshal(display, get_registry, registry_interface, nullptr)) {
        listen(registry, reinterpret_cast<void (**)(void)>(const_cast<registry_listener *>(&listener)),
               &seen);
        if (roundtrip(display) >= 0)
            answer = seen;
        destroy(registry);
    }
    disconnect(display);
    return answer;
}

// Why the game cannot show itself on a seat-less compositor with this SDL.
const char *wayland_refusal()
{
    static std::string why;
    SDL_version v;
    SDL_GetVersion(&v);
    why = std::string("the Wayland compositor ") + wayland_display_name() +
          " has no seat (no keyboard or pointer), and SDL " + std::to_string(v.major) + "." +
          std::to_string(v.minor) + "." + std::to_string(v.patch) +
          " crashes there (2.30 and later do not): an X server in DISPLAY would do";
    return why.c_str();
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
    const bool wayland = std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY");
    const bool x11 = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    const char *asked = std::getenv("SDL_VIDEODRIVER");
    std::string drivers;
    if (wayland && (x11 ? sdl_wayland_is_whole() : sdl_wayland_is_whole() || wayland_has_seat()))
        drivers += "wayland,";
    if (x11)
        drivers += "x11,";
    if (drivers.empty() && !asked) {
        why = wayland ? wayland_refusal() : "no DISPLAY, the game needs a graphical display";
        return false;
    }
    if (asked && std::strstr(asked, "wayland") && !sdl_wayland_is_whole() && !wayland_has_seat()) {
        why = wayland_refusal();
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

// SDL's Wayland side turns a broken connection to the compositor into a
// quit event, the same as the player's: the connection's error tells them
// apart. Any window of the game's has the connection; SDL numbers windows
// from 1, and the game has one.
namespace {

// SDL's Wayland connection, through the game's window (SDL 2 has no other
// way to it); nullptr off Wayland.
void *wayland_connection()
{
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "wayland") != 0)
        return nullptr;
    for (Uint32 id = 1; id <= 16; ++id) {
        SDL_Window *window = SDL_GetWindowFromID(id);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND)
            return info.info.wl.display;
    }
    return nullptr;
}

// libwayland-client's function `name`, from the copy SDL has loaded.
template <typename Function>
Function *wayland_function(const char *name)
{
    static void *wayland = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    return wayland ? reinterpret_cast<Function *>(dlsym(wayland, name)) : nullptr;
}

[[noreturn]] void end_on_lost_compositor()
{
    end_game_on_lost_display(wayland_display_name(), "the Wayland compositor closed the connection");
}

}  // namespace

void desktop_end_if_display_lost()
{
    void *connection = wayland_connection();
    auto *error_of = wayland_function<int(void *)>("wl_display_get_error");
    if (connection && error_of && error_of(connection) != 0)
        end_on_lost_compositor();
}

void desktop_watch_display()
{
    // The compositor's end is seen on the connection's socket the moment it
    // comes, by a thread of its own: a library beside SDL that reads from a
    // connection of its own (GDK, in libdecor's GTK frame) ends the process
    // itself when it reads the loss first, with a line of its own and no end
    // line in the recording (it still may, now and then: a race with it).
    void *connection = wayland_connection();
    auto *fd_of = wayland_function<int(void *)>("wl_display_get_fd");
    if (!connection || !fd_of)
        return;
    int fd = fd_of(connection);
    std::thread([fd] {
        // Only the hang-up wakes it: no events asked, never a read.
        pollfd hang_up{fd, 0, 0};
        while (poll(&hang_up, 1, -1) < 0 && errno == EINTR) {
        }
        if (hang_up.revents & (POLLHUP | POLLERR))
            end_on_lost_compositor();
    }).detach();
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
        in_message_child = true;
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
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return;
    // A box that lost the display says nothing: the game's next call on its
    // own connection ends it, with the one line. (SDL's X11 box runs in a
    // child of its own, whose status it keeps: the display is asked.)
    if (WIFEXITED(status) && WEXITSTATUS(status) == child_lost_display)
        return;
    if (x11_display_gone())
        return;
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

bool desktop_recordings_folder(std::string &folder, std::string &made_below, std::string &why)
{
    // The XDG base directories: a relative XDG_STATE_HOME is to be ignored.
    auto without_trailing_slash = [](std::string path) {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    };
    if (const char *state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
        folder = without_trailing_slash(state) + "/vexhold/recordings";
        made_below.clear();
        return true;
    }
    if (const char *home = std::getenv("HOME"); home && *home) {
        made_below = without_trailing_slash(home);
        folder = made_below + "/.local/state/vexhold/recordings";
        return true;
    }
    why = "neither XDG_STATE_HOME nor HOME names a folder";
    return false;
}

bool desktop_write_config_file(const char *name, const std::string &text, std::string &why)
{
    std::string path = desktop_config_file(name);
    if (path.empty()) {
        why = "neither XDG_CONFIG_HOME nor HOME is set";
        return false;
    }
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), made);
    if (made) {
        why = made.message();
        return false;
    }
    std::string fresh = path + ".new";
    int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    bool whole = done == text.size() && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && whole) {
        whole = false;
        error = errno;
    }
    if (whole && rename(fresh.c_str(), path.c_str()) == 0)
        return true;
    why = std::strerror(whole ? errno : error);
    unlink(fresh.c_str());
    return false;
}

bool desktop_pause_on_focus_loss_by_default()
{
    return false;   // the installed command asks for it (--pause-on-focus-loss)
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

// SDL waits for its X11 window to be mapped without end, and a window
// manager still starting (the game started with the session, on a busy
// machine) can miss the map request: the window would never show and the
// game never answer a stop signal again. The request is made again each
// second from a connection of the game's own, which the manager then sees;
// a stop asked for meanwhile ends the game there.
void desktop_show_window(SDL_Window *window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    static auto open = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(RTLD_DEFAULT, "XOpenDisplay"));
    static auto map = reinterpret_cast<decltype(&XMapWindow)>(dlsym(RTLD_DEFAULT, "XMapWindow"));
    static auto flush = reinterpret_cast<decltype(&XFlush)>(dlsym(RTLD_DEFAULT, "XFlush"));
    static auto close = reinterpret_cast<decltype(&XCloseDisplay)>(dlsym(RTLD_DEFAULT, "XCloseDisplay"));
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !open || !map ||
        !flush || !close) {
        SDL_ShowWindow(window);
        return;
    }
    const Window id = info.info.x11.window;
    std::mutex lock;
    std::condition_variable shown_signal;
    bool shown = false;
    std::thread asker([&] {
        Display *own = nullptr;
        std::unique_lock<std::mutex> held(lock);
        while (!shown_signal.wait_for(held, std::chrono::seconds(1), [&] { return shown; })) {
            if (platform_stop_requested())
                end_game_here(platform_stop_status(), {});
            held.unlock();   // the main thread may be shown meanwhile
            if (!own)
                own = open(nullptr);   // $DISPLAY, as SDL's own
            if (own) {
                map(own, id);
                flush(own);
            }
            held.lock();
        }
        if (own)
            close(own);
    });
    SDL_ShowWindow(window);
    {
        std::lock_guard<std::mutex> held(lock);
        shown = true;
    }
    shown_signal.notify_one();
    asker.join();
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
