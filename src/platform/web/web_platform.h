// What the web platform's files share among themselves.
#pragma once

#include "platform/platform.h"

// 60 Hz ticks the page's clock has counted and the loop has not run.
extern int web_ticks_pending;

// Updates run since start-up: the page tells a frame by it.
extern long web_updates_run;

// Waits for the page's next animation frame (the wasm stack is put aside
// meanwhile), then adds the ticks that frame's clock says are due.
void web_next_frame();

// The game's own digital sound driver, which the page pulls into Web Audio.
int web_install_sound();
