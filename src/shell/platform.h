// The seam between the game and the machine it runs on, chosen at link time.
// The game links platform_allegro.cpp (window, sound card, timer thread);
// vexhold-replay and the tests link the headless one in src/replay, which
// drives the very same scenes from a script with a deterministic clock.
#pragma once

// Starts the library itself; false when it cannot start (no display, say).
bool platform_start_library();

// Starts digital sound; 0 on success, as install_sound returns.
int platform_install_sound();

// Keyboard, mouse, timer and the 60 Hz tick callback.
void platform_install_input_and_timer();

// Makes `screen` an 800x600 32-bit surface; false when no mode can be set.
bool platform_set_mode();

// Asked by the scene loop before each update of a pass: run one more?
bool platform_tick_pending();

// Told by the scene loop after each update.
void platform_tick_done();

// Told by the scene loop after a frame was copied to `screen`.
void platform_frame_shown();

// Told before a scene's enter runs.
void platform_scene_entered(const char *name);

// Told whenever the music switches to a track, silent or not.
void platform_track_started(int track);
