/*
 * Runs the scenes back to back over shared flags: each round plays the menu, the level and perhaps
 * an ending, and a quit in the menu leaves the loop.
 */
#include "shell/main_flow.h"

#include "frontend/menu_scene.h"
#include "frontend/splash_scene.h"
#include "level/play_scene.h"
#include "music/music.h"
#include "shell/flags.h"
#include "shell/resources.h"
#include "shell/scene.h"
#include "vignettes/vignette_scene.h"

int run_game()
{
    init_game();
    scene_run(splash_scene);
    for (;;) {
        shuffle_ambient();
        scene_run(menu_scene);
        if (quit_requested)
            break;
        shuffle_ambient();
        scene_run(play_scene);
        // An Esc in the same pass as the exit still plays the ending's enter.
        if (scene_finished && items_collected >= 0 && items_collected <= 4)
            scene_run(vignette_scenes[items_collected]);
        // A quit that ended the run must not carry over to the test after the menu.
        quit_requested = false;
        scene_finished = false;
        start_chosen = false;
    }
    quit_requested = false;
    return 0;
}
