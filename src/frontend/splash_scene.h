// The opening line before the title menu.
#pragma once

#include "shell/scene.h"

extern int splash_ticks;   // updates run since the splash appeared

extern const scene splash_scene;
