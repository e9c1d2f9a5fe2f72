#include "game/main_flow.h"

#include "frontend/menu_scene.h"
#include "frontend/splash_scene.h"
#include "game/init_game.h"
#include "level/play_scene.h"
#include "music/music.h"
#include "platform/platform.h"
#include "shell/flags.h"
#include "shell/scene.h"
#include "vignettes/vignette_scene.h"

int run_game(bool low_power)
{
    init_game();
    draw_only_after_updates = low_power;
    scene_run(splash_scene);
    // A close request or a signal ends the game between any two scenes.
    while (!platform_stop_requested()) {
        shuffle_ambient();
        scene_run(menu_scene);
        if (quit_requested || platform_stop_requested())
            break;
        shuffle_ambient();
        scene_run(play_scene);
        // An Esc in the same pass as the exit still plays the ending's enter.
        if (scene_finished && items_collected >= 0 && items_collected <= 4 &&
            !platform_stop_requested())
            scene_run(vignette_scenes[items_collected]);
        quit_requested = false;
        scene_finished = false;
        start_chosen = false;
    }
    quit_requested = false;
    return platform_stop_status();
}
