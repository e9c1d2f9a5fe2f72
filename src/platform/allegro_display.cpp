// The game's platform, display side: the mode and showing a frame.
#include "platform/platform.h"

#include <allegro.h>

#include "platform/allegro_platform.h"

bool platform_set_mode()
{
    // Full screen first; a window where the display will not switch modes.
    return set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, 800, 600, 0, 0) == 0 ||
           set_gfx_mode(GFX_AUTODETECT_WINDOWED, 800, 600, 0, 0) == 0;
}

void platform_present(BITMAP *frame)
{
    blit(frame, screen, 0, 0, 0, 0, 800, 600);
}
