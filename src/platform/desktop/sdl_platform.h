// What the game's desktop platform files share among themselves. SDL2 does
// the machine's side (window, picture, keys, pads, sound device); Allegro
// runs without a system driver, as on the web, and keeps the drawing, the
// mixer and DUMB's playback.
#pragma once

#include <mutex>

#include "platform/platform.h"

extern platform_options platform_settings;

// Held by the main thread around each call into the recording, never across
// a call to a library: whichever thread sees the X server go away takes it
// to close the recording with the main thread stopped outside.
extern std::timed_mutex session_guard;

// Asks the game to end with `status`; the first request wins. Safe from a
// signal handler and from any thread.
void platform_request_stop(int status);

// Takes every event SDL has queued: keys into Allegro's key array and key
// buffer, the mouse button, pads coming and going, the window's own keys
// and requests. Main thread only.
void sdl_pump_events();

// The window side of an event (see sdl_window.cpp); true when it was one.
bool sdl_window_event(const union SDL_Event &event);

// The window's keys (Alt+Enter, Alt+F4, Ctrl+Alt+End), from a key press
// with its modifiers; true when the press was one of them.
bool sdl_window_key(int sdl_keycode, unsigned modifiers);

// While watching a recording, the watcher's keys (watch_keys.cpp): true
// when the key was one of them, which then never reaches the game.
bool sdl_watch_key(const struct SDL_KeyboardEvent &event);

// Pads: starts SDL's game controllers with the player's mappings file.
void sdl_start_pads();

// One opened for each game controller SDL reports, closed when it goes.
void sdl_pad_event(const union SDL_Event &event);

// Where --low-power's main thread sleeps; a stop request wakes it.
void sdl_wake_sleeper();

// The game's pace: updates run at `percent` of 60 a second from now on (the
// speed setting, a watcher's fast-forward); the music keeps its own.
void sdl_set_game_rate(int percent);

// Holds the game (no update falls due: a pause, the settings screen) or
// lets it go on from now, without making the time up.
void sdl_hold_game(bool held);
