// The game's platform: a real window or full screen, sound card and timer.
#include "shell/platform.h"

#include <allegro.h>

#include "shell/scene.h"

bool platform_start_library()
{
    return allegro_init() == 0;
}

int platform_install_sound()
{
    int result = install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
    // Without a usable device the library settles on its silent driver and
    // still reports success; the player deserves to know why nothing plays.
    if (result == 0 && digi_driver && digi_driver->id == DIGI_NONE)
        return -1;
    return result;
}

void platform_install_input_and_timer()
{
    install_keyboard();
    install_mouse();
    install_timer();
    install_int_ex(tick_callback, BPS_TO_TIMER(60));
}

bool platform_set_mode()
{
    // Full screen first; a window where the display will not switch modes.
    return set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, 800, 600, 0, 0) == 0 ||
           set_gfx_mode(GFX_AUTODETECT_WINDOWED, 800, 600, 0, 0) == 0;
}

bool platform_tick_pending()
{
    return tick_counter.load() > 0;
}

void platform_tick_done()
{
    tick_counter.fetch_sub(1);
}

void platform_frame_shown() {}

void platform_scene_entered(const char *) {}

void platform_track_started(int) {}
