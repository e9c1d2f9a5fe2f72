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
// lets it go on from now, without making the time up. Each reason holds
// it on its own: the game goes on once none does.
enum hold_reason : unsigned { hold_watcher = 1, hold_player = 2 };
void sdl_hold_game(bool held, hold_reason reason = hold_watcher);
bool sdl_game_held();

// The player's settings (sdl_settings.cpp): settings.ini read, with this
// run's options over it, and applied; once, in platform_configure.
struct player_settings;
void sdl_load_settings();
const player_settings &sdl_player_settings();
// The music's volume in percent, 0 when muted; any thread.
int sdl_music_percent();
// True while the pause or the settings screen is up.
bool sdl_player_holds();
// A key event for the pause and the settings screen first: true when it is
// theirs (F1, P, Pause, and every key while either is up).
bool sdl_settings_key(const struct SDL_KeyboardEvent &event);
void sdl_settings_pad_button(const struct SDL_ControllerButtonEvent &event);
void sdl_settings_pad_axis(const struct SDL_ControllerAxisEvent &event);
void sdl_settings_focus_lost();
// The pause or the screen over the picture, in the window's pixels; the
// window draws it after the frame. Stale: it changed since last drawn.
void sdl_draw_overlay(struct SDL_Renderer *renderer, const struct SDL_Rect &to);
bool sdl_overlay_stale();
// Shows the last frame again with the overlay when it changed (while the
// game is held, no frame comes to be shown).
void sdl_show_again();

// The input side (sdl_input.cpp): the keys are read again from the
// settings; and after a hold the keys held are let go and the pads count
// again only once they are let go, so nothing pressed during it acts.
void sdl_keys_changed();
void sdl_input_resumed();
