// vexhold-startup-probe: the game's start-up with its real platform, then
// the first pass of the splash exactly as scene_run makes it, then stop.
// Prints "first_frame_ns N" (CLOCK_MONOTONIC) and "vmhwm_kb N" on standard
// error. Run it from the folder that holds bmp/ and xm/.
#include <cstdio>

#include <SDL.h>
#include <allegro.h>

#include "bench_util.h"
#include "frontend/splash_scene.h"
#include "game/init_game.h"
#include "shell/scene.h"

int main()
{
    std::int64_t entered = monotonic_ns();
    init_game();
    std::int64_t initialised = monotonic_ns();

    // The splash's first pass, as scene_run makes it, then stop.
    scene_begin(splash_scene);
    if (!splash_scene.is_done())
        scene_pass(splash_scene);
    std::int64_t shown = monotonic_ns();
    std::fprintf(stderr,
                 "main_entered_ns %lld\ninit_game_ns %lld\nfirst_frame_ns %lld\n"
                 "vmhwm_kb %ld\ndriver %s\n",
                 static_cast<long long>(entered), static_cast<long long>(initialised),
                 static_cast<long long>(shown), proc_status_kb("VmHWM"), SDL_GetCurrentVideoDriver());
    return 0;
}
END_OF_MAIN()
