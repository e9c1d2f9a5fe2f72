// vexhold-startup-probe: the game's start-up with its real platform, then
// the first pass of the splash exactly as scene_run makes it, then stop.
// Prints "first_frame_ns N" (CLOCK_MONOTONIC) and "vmhwm_kb N" on standard
// error. Run it from the folder that holds bmp/ and xm/.
#include <cstdio>

#include <allegro.h>
#include <aldumb.h>

#include "bench_util.h"
#include "frontend/splash_scene.h"
#include "music/music.h"
#include "shell/platform.h"
#include "shell/resources.h"
#include "shell/scene.h"

int main()
{
    std::int64_t entered = monotonic_ns();
    init_game();
    std::int64_t initialised = monotonic_ns();

    // One pass of scene_run(splash_scene), unrolled so it can stop after
    // the copy to the screen.
    const scene &s = splash_scene;
    clear_to_color(back_buffer, colour_background);
    platform_scene_entered(s.name);
    s.enter();
    if (!s.is_done()) {
        al_poll_duh(music_player);
        while (platform_tick_pending()) {
            poll_mouse();
            s.update();
            platform_tick_done();
        }
        s.draw();
        blit(back_buffer, screen, 0, 0, 0, 0, 800, 600);
        platform_frame_shown();
    }
    std::int64_t shown = monotonic_ns();
    std::fprintf(stderr,
                 "main_entered_ns %lld\ninit_game_ns %lld\nfirst_frame_ns %lld\n"
                 "vmhwm_kb %ld\ndriver %s\n",
                 static_cast<long long>(entered), static_cast<long long>(initialised),
                 static_cast<long long>(shown), proc_status_kb("VmHWM"), gfx_driver->name);
    return 0;
}
END_OF_MAIN()
