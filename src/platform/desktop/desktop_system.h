// What the desktop platform asks of the operating system around SDL: each
// system has its own file (desktop_system_posix.cpp for Linux's X11 and
// Wayland desktops, desktop_system_win32.cpp for Windows), chosen at link
// time. SDL itself is the same everywhere.
#pragma once

#include <string>
#include <vector>

#include <SDL_rect.h>

// message_line: the one-line form of a message for standard error, where no
// box can show it.
#include "platform/message_text.h"

struct SDL_Renderer;
struct SDL_Window;

// Before SDL starts: the hints that choose and name its display driver.
// False, with `why` set, when the machine has no display to show the game on.
bool desktop_prepare_display(std::string &why);

// Once SDL's display has started.
void desktop_display_started();

// On SDL's quit event: when it only says that the display went away (the
// Wayland compositor closed the connection), ends the game as a lost X
// server does (the recording closed, one line, status 1); else returns,
// and the quit is the player's.
void desktop_end_if_display_lost();

// Once the game's window is made: from then on the display's end (a Wayland
// compositor gone) ends the game as desktop_end_if_display_lost does, at
// once, whatever else is reading from the display.
void desktop_watch_display();

// --low-power: lets the system gather the game's wake-ups.
void desktop_allow_late_wakeups();

// The sleeper the main thread waits on between ticks. desktop_wake is safe
// from a signal handler and from any thread.
void desktop_sleeper_start();
void desktop_sleep_until(long long steady_ns);   // a desktop_steady_ns() time
void desktop_wake();
void desktop_sleeper_drain();   // forgets wake-ups nobody waited for

// The steady clock in nanoseconds: the ticks' clock, which the sleeper's
// deadlines are read on (in sdl_system.cpp).
long long desktop_steady_ns();


// Allegro's allegro_message: a message box the player closes, or standard
// error where none can be shown. A stop request closes the box.
void desktop_show_message(const char *text);

// Where the player's file `name` of the game's settings lives ("" if nowhere).
std::string desktop_config_file(const char *name);

// The folder every session is recorded into, and the folder above it that
// must already be there (the player's home: nothing above it is made; empty
// where the whole path may be made). False, with why, where none is named.
bool desktop_recordings_folder(std::string &folder, std::string &made_below, std::string &why);
// Writes `text` as the player's file `name`, whole: into a new file beside
// it, renamed over the old one, the folders made first; false, with the
// system's reason, when it cannot.
bool desktop_write_config_file(const char *name, const std::string &text, std::string &why);

// Whether the game pauses when its window loses focus, where the player's
// settings do not say (the plain build on Linux: no; Windows: yes).
bool desktop_pause_on_focus_loss_by_default();

// The monitors now, where the system's display can say them when SDL's idea
// of them may be stale or too coarse (X11); false elsewhere, where SDL's
// displays are the answer.
bool desktop_monitors(SDL_Window *window, std::vector<SDL_Rect> &monitors);

// Shows the game's window, even where the window manager missed the first
// request (X11); a stop request while it waits ends the game.
void desktop_show_window(SDL_Window *window);

// Whether the machine has a GPU device for OpenGL on X11 to draw on, and
// whether the renderer SDL gave draws on a GPU (not a software rasteriser
// posing as one).
bool desktop_gpu_device_present();
bool desktop_renderer_on_gpu(SDL_Renderer *renderer);
