// The letterboxed ending scene, one per item count.
#pragma once

#include "shell/scene.h"

extern int vignette_tick;   // updates run since the vignette began

// vignette_scenes[n] plays the ending for n items.
extern const scene vignette_scenes[5];
