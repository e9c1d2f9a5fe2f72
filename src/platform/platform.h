// The seam between the game and the machine it runs on, chosen at link time.
// Each platform is one folder: desktop/ for the game (display, sound card,
// keyboard, timer thread), web/ for the page, headless/ for vexhold-replay
// and the tests, which drives the very same scenes from a script with a
// deterministic clock. What two or more share sits beside this header.
#pragma once

#include <string>

struct BITMAP;
struct FONT;

// Everything the game reads of its input in one update, taken once at the
// top of the update so that every test in it sees the same keys.
struct input_state {
    bool esc, space, left, right, up, down;
    bool any_key;   // the key buffer holds a key (only the splash asks)
    bool mouse;     // left mouse button
};

// What the command line asks of the machine. The defaults are the plain
// game: full screen, the busy loop, the trace on standard output.
struct platform_options {
    bool window = false;        // a decorated window instead of full screen
    int scale = 0;              // window scale; 0: the largest that fits
    int display = -1;           // the display to play on, from 0; -1: the first
    bool low_power = false;     // sleep between ticks instead of spinning
    bool quiet = false;         // no trace on standard output
    std::string record_path;    // write the session's input here
    std::string play_path;      // take the input from this recording
    bool record_session = false; // record into the player's recordings folder
    // The player's settings (the desktop's settings.ini), for this run:
    int music_volume = -1;      // percent over the file's; -1: the file's
    int speed = 0;              // percent over the file's; 0: the file's
    bool no_settings = false;   // the file neither read nor written
    bool pause_on_focus_loss = false;   // its default where the file says none
};

// Set before platform_start_library; the headless platform ignores it.
void platform_configure(const platform_options &options);

// Starts the library itself; false when it cannot start (no display, say).
bool platform_start_library();

// Starts digital sound; 0 on success, as install_sound returns.
int platform_install_sound();

// Keyboard, mouse, timer and the 60 Hz tick. Null on success, else what
// failed, for the start-up message.
const char *platform_install_input_and_timer();

// Makes `screen` an 800x600 32-bit surface; false when no mode can be set.
bool platform_set_mode();

// Asked by the scene loop before each update of a pass: run one more?
bool platform_tick_pending();

// Told by the scene loop after each update.
void platform_tick_done();

// Drops the ticks counted so far (start-up time is not played).
void platform_discard_ticks();

// Blocks until a tick is pending (or the game is asked to stop).
void platform_wait_for_tick();

// The input of the update about to run.
void platform_read_input(input_state &input);

// Shows a finished 800x600 frame.
void platform_present(BITMAP *frame);

// The game's font, for what the platform draws over the picture itself
// (the desktop's pause and settings screen); the others ignore it.
void platform_use_font(FONT *font);

// True once the player or the system asked the game to end (the window's
// close button, a signal); the loop and the main flow then wind down.
bool platform_stop_requested();

// The exit status that request asks for: 0 for a close, 128 + N for signal N.
int platform_stop_status();

// Told before a scene's enter runs.
void platform_scene_entered(const char *name);

// Told whenever the music switches to a track, silent or not.
void platform_track_started(int track);

// Told whenever the music stops: no track plays until the next start.
void platform_music_stopped();

// The next number of the never-seeded random sequence the ambient tracks
// are picked with: glibc's rand() sequence, from a generator of the game's
// own on every platform (glibc_random.cpp). Never seeded and drawn from by
// nothing else, so the same play gives the same tracks.
int platform_random();

// One line of the play trace (without its newline).
void platform_trace(const char *line);
