// vexhold-picture-probe: shows one test frame through the game's desktop
// platform, full screen, until a stop request (SIGTERM): red in the odd
// columns, green in the odd rows, so that a screenshot tells whether every
// source column and row reached the screen and how wide each one is.
// Prints "ready" once the frame has been shown.
#include <cstdio>

#include <allegro.h>
#include <unistd.h>

#include "platform/platform.h"

int main()
{
    platform_options options;
    options.quiet = true;
    platform_configure(options);
    if (!platform_start_library()) {
        std::fprintf(stderr, "picture probe: no display: %s\n", allegro_error);
        return 1;
    }
    set_color_depth(32);
    platform_install_input_and_timer();
    if (!platform_set_mode()) {
        std::fprintf(stderr, "picture probe: no window: %s\n", allegro_error);
        return 1;
    }
    BITMAP *frame = create_bitmap(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            putpixel(frame, x, y, makecol(x % 2 * 255, y % 2 * 255, 0));
    for (int i = 0; !platform_stop_requested(); ++i) {
        platform_present(frame);
        if (i == 10) {
            std::puts("ready");
            std::fflush(stdout);
        }
        usleep(20000);
    }
    return platform_stop_status();
}
END_OF_MAIN()
