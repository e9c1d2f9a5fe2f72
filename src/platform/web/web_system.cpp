// The web platform, machine side: the library without a system driver, the
// page's clock as the 60 Hz tick, and the scene and music notes the page shows.
#include "platform/platform.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <allegro.h>
#include <emscripten.h>

#include "music/music.h"
#include "platform/record/session_record.h"
#include "platform/trace_output.h"
#include "platform/web/web_platform.h"

extern "C" {
// From web_library.js.
int web_frame_ticks_wait();
void web_note_scene(const char *name);
void web_note_track(int track);
}

int web_ticks_pending = 0;
long web_updates_run = 0;

namespace {

// A recording watched (--play) stops the game at its end; the page then
// starts a game of its own.
bool stop_requested = false;
int stop_status = 0;

void request_stop(int status)
{
    stop_requested = true;
    stop_status = status;
}

// The page mixes between the game's frames: it refills the music's stream
// there too, as scene_pass does at the top of each pass.
void poll_music()
{
    if (music_player)
        al_poll_duh(music_player);
}

} // namespace

void platform_configure(const platform_options &options)
{
    // The console takes the trace line by line, so it never blocks.
    trace_set_quiet(options.quiet);
    session_configure(options, request_stop);
}

bool platform_start_library()
{
    // The page is the system: no display, keyboard or timer drivers; the
    // frame, the keys and the clock come from the page's JavaScript. The
    // music is read next, in a task of its own.
    const bool started = install_allegro(SYSTEM_NONE, &errno, std::atexit) == 0;
    web_give_way();
    return started;
}

int platform_install_sound()
{
    web_sound_refill_with(poll_music);
    return web_install_sound();
}

// The music is read by now; the pictures and the level come next.
const char *platform_install_input_and_timer()
{
    web_give_way();
    return nullptr;
}

void web_next_frame()
{
    web_ticks_pending += web_frame_ticks_wait();
}

bool platform_tick_pending()
{
    return session_tick_pending(web_ticks_pending);
}

void platform_tick_done()
{
    --web_ticks_pending;
    ++web_updates_run;
    session_tick_done();
}

void platform_discard_ticks()
{
    web_ticks_pending = 0;
}

void platform_wait_for_tick()
{
    while (web_ticks_pending <= 0)
        web_next_frame();
}

// A tab has no close button the game sees: leaving the page simply ends
// it. Only a watched recording's end stops the game.
bool platform_stop_requested()
{
    return stop_requested;
}

int platform_stop_status()
{
    return stop_status;
}

void platform_scene_entered(const char *name)
{
    session_note(std::string("scene ") + name);
    web_note_scene(name);
    // The pictures and the level are made by now: the first scene's first
    // frame comes in a task of its own.
    static bool entered_before = false;
    if (!entered_before) {
        entered_before = true;
        web_give_way();
    }
}

void platform_track_started(int track)
{
    session_note("music " + std::to_string(track));
    web_note_track(track);
}

void platform_music_stopped()
{
    web_note_track(-1);
}
