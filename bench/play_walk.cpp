/*
 * Steers the play scene with scripted keys, one update for each call.
 */
#include "play_walk.h"

#include "level/play_scene.h"
#include "shell/input.h"

void play_walk_update()
{
    static long updates = 0;
    bool right = (updates / 100) % 2 == 0;
    input.right = right;
    input.left = !right;
    play_scene.update();
    ++updates;
}
