// The title menu: Start or Exit.
#pragma once

#include "shell/scene.h"

extern int menu_selection;   // 0 Start, 1 Exit
extern int menu_countdown;   // ticks left of the blink after a choice
extern bool up_latch;
extern bool down_latch;
extern bool action_latch;

extern const scene menu_scene;
