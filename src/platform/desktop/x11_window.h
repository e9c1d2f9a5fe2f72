// The game's X11 window beyond what Allegro sets: its name, class, icon and
// process id, the window manager's full-screen state, the work area.
// Only the game's platform links X11; every call is harmless without a
// window manager, which then simply does not act on the hints.
#pragma once

// Class "vexhold", title "vexhold", the game's icon, _NET_WM_PID. Call after
// allegro_init, before the first mode is set, so the window manager sees
// them when the window first appears.
void x11_set_identity();

// Asks for (or drops) the window manager's full-screen state: set as a
// property while the window is not shown, asked of the window manager once
// it is; then waits a little for the window manager to act, so that a size
// set next is not undone by it.
void x11_set_fullscreen_state(bool on);

// The desktop's work area (without panels), else the whole screen; false
// when neither is known.
bool x11_work_area(int &w, int &h);


// The whole screen's current size, asked of the server (so a change by
// RandR is seen at once); false without a display.
bool x11_screen_size(int &w, int &h);

// Calls `lost` with the display's name when the connection to the X server
// breaks, on whichever thread noticed; `lost` must not return. Set before
// the library opens the display, so that a server gone during start-up is
// caught too.
void x11_on_connection_lost(void (*lost)(const char *display_name));

// True when the library's full screen really switched the display to its
// mode (XF86VidMode); false where it only covered the screen with a window.
bool x11_display_mode_switched();
