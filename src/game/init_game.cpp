// Start-up: everything the game needs, made once, in a fixed order.
#include "game/init_game.h"

#include <allegro.h>

#include "level/level_build.h"
#include "music/music.h"
#include "platform/platform.h"
#include "platform/startup_failure.h"
#include "shell/resources.h"

void init_game()
{
    if (!platform_start_library())
        startup_failed("cannot start Allegro: %s", allegro_error[0] ? allegro_error : "unknown error");
    init_music();
    // Allegro applies the depth to modes set and bitmaps made afterwards, so it must come before
    // the mode.
    set_color_depth(32);
    // Null means success; otherwise the text names what failed and opens the message, with
    // Allegro's own reason after it when there is one.
    if (const char *problem = platform_install_input_and_timer())
        startup_failed("%s: %s", problem, allegro_error[0] ? allegro_error : "unknown error");
    if (!platform_set_mode())
        startup_failed("cannot set an 800x600 32-bit mode, full screen or windowed: %s",
                       allegro_error);
    load_resources();
    platform_use_font(game_font);
    build_level();
}
