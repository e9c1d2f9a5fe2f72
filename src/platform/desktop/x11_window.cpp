#include "platform/desktop/x11_window.h"

#include <cstring>
#include <vector>

#include <unistd.h>

#include <allegro.h>
#include <xalleg.h>
#include <X11/Xatom.h>

#include "vexhold_icon.h"

namespace {

Atom atom(const char *name)
{
    return XInternAtom(_xwin.display, name, False);
}

// _NET_WM_ICON: width, height, then 0xAARRGGBB pixels, for each size; the
// 16 pixel art grown by whole steps so that large task bars stay sharp.
std::vector<unsigned long> icon_property()
{
    std::vector<unsigned long> data;
    for (int step : {1, 2, 3}) {
        int size = vexhold_icon_size * step;
        data.push_back(size);
        data.push_back(size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                data.push_back(vexhold_icon_argb[y / step * vexhold_icon_size + x / step]);
    }
    return data;
}

bool window_shown()
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(_xwin.display, _xwin.wm_window, &attributes) &&
           attributes.map_state != IsUnmapped;
}

bool window_manager_running()
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *value = nullptr;
    bool running = XGetWindowProperty(_xwin.display, DefaultRootWindow(_xwin.display),
                                      atom("_NET_SUPPORTING_WM_CHECK"), 0, 1, False, XA_WINDOW,
                                      &type, &format, &count, &after, &value) == Success &&
                   value && count == 1;
    if (value)
        XFree(value);
    return running;
}

// Whether the window's _NET_WM_STATE lists `wanted`.
bool has_state(Atom wanted)
{
    XLOCK();
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *value = nullptr;
    bool found = false;
    if (XGetWindowProperty(_xwin.display, _xwin.wm_window, atom("_NET_WM_STATE"), 0, 32, False,
                           XA_ATOM, &type, &format, &count, &after, &value) == Success &&
        value && format == 32) {
        const Atom *states = reinterpret_cast<const Atom *>(value);
        for (unsigned long i = 0; i < count; ++i)
            found = found || states[i] == wanted;
    }
    if (value)
        XFree(value);
    XUNLOCK();
    return found;
}

} // namespace

void x11_set_identity()
{
    xwin_set_window_name("vexhold", "vexhold");
    set_window_title("vexhold");
    if (!_xwin.display || !_xwin.wm_window)
        return;
    XLOCK();
    Window w = _xwin.wm_window;
    // The library names only its inner window; desktops match the outer one
    // with the launcher's StartupWMClass.
    char name[] = "vexhold";
    XClassHint class_hint{name, name};
    XSetClassHint(_xwin.display, w, &class_hint);
    // _NET_WM_PID means something only beside the host's name.
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    XTextProperty host_text;
    char *host_list[] = {host};
    if (XStringListToTextProperty(host_list, 1, &host_text)) {
        XSetWMClientMachine(_xwin.display, w, &host_text);
        XFree(host_text.value);
    }
    unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(_xwin.display, w, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&pid), 1);
    std::vector<unsigned long> icon = icon_property();
    XChangeProperty(_xwin.display, w, atom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(icon.data()), int(icon.size()));
    XFlush(_xwin.display);
    XUNLOCK();
}

void x11_set_fullscreen_state(bool on)
{
    if (!_xwin.display || !_xwin.wm_window)
        return;
    XLOCK();
    Window w = _xwin.wm_window;
    Atom state = atom("_NET_WM_STATE");
    Atom fullscreen = atom("_NET_WM_STATE_FULLSCREEN");
    bool shown = window_shown();
    if (!shown) {
        // Read by the window manager when the window is first shown.
        if (on)
            XChangeProperty(_xwin.display, w, state, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char *>(&fullscreen), 1);
        else
            XDeleteProperty(_xwin.display, w, state);
    } else {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = state;
        event.xclient.format = 32;
        event.xclient.data.l[0] = on ? 1 : 0;   // _NET_WM_STATE_ADD or _REMOVE
        event.xclient.data.l[1] = long(fullscreen);
        event.xclient.data.l[3] = 1;            // from a normal application
        XSendEvent(_xwin.display, DefaultRootWindow(_xwin.display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
    XFlush(_xwin.display);
    bool wait = shown && window_manager_running();
    XUNLOCK();
    // Leaving full screen, the window manager puts back the size it had
    // before; a size set before it has done so would be undone.
    for (int waited = 0; wait && waited < 50 && has_state(fullscreen) != on; ++waited)
        rest(10);
}

bool x11_work_area(int &w, int &h)
{
    if (!_xwin.display)
        return false;
    XLOCK();
    Display *d = _xwin.display;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *value = nullptr;
    bool found = false;
    // x, y, width, height per desktop; the first desktop's will do.
    if (XGetWindowProperty(d, DefaultRootWindow(d), atom("_NET_WORKAREA"), 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &value) == Success &&
        value && format == 32 && count >= 4) {
        const long *area = reinterpret_cast<const long *>(value);
        w = int(area[2]);
        h = int(area[3]);
        found = w > 0 && h > 0;
    }
    if (value)
        XFree(value);
    if (!found) {
        w = DisplayWidth(d, DefaultScreen(d));
        h = DisplayHeight(d, DefaultScreen(d));
        found = w > 0 && h > 0;
    }
    XUNLOCK();
    return found;
}

bool x11_screen_size(int &w, int &h)
{
    if (!_xwin.display)
        return false;
    XLOCK();
    Window root;
    int x, y;
    unsigned width = 0, height = 0, border, depth;
    // The Display structure keeps the size the connection began with.
    bool known = XGetGeometry(_xwin.display, DefaultRootWindow(_xwin.display), &root, &x, &y,
                              &width, &height, &border, &depth) &&
                 width > 0 && height > 0;
    XUNLOCK();
    if (known) {
        w = int(width);
        h = int(height);
    }
    return known;
}

namespace {

void (*connection_lost)(const char *) = nullptr;

int on_io_error(Display *display)
{
    connection_lost(DisplayString(display));
    return 0;   // not reached: Xlib would exit() here, on this thread
}

} // namespace

void x11_on_connection_lost(void (*lost)(const char *display_name))
{
    connection_lost = lost;
    XSetIOErrorHandler(on_io_error);
}

bool x11_display_mode_switched()
{
#ifdef ALLEGRO_XWINDOWS_WITH_XF86VIDMODE
    return _xwin.mode_switched != 0;
#else
    return false;
#endif
}
