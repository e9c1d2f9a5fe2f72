// What the web platform's files share among themselves.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// 60 Hz ticks the page's clock has counted and the loop has not run.
extern int web_ticks_pending;

// Updates run since start-up: the page tells a frame by it.
extern long web_updates_run;

// Lets the page run a task before start-up goes on (the wasm stack is put
// aside meanwhile): start-up's heavy steps then hold the page in short
// tasks rather than one long one.
extern "C" void web_give_way();

// Waits for the page's next animation frame (the wasm stack is put aside
// meanwhile), then adds the ticks that frame's clock says are due.
void web_next_frame();

// The game's own digital sound driver, which the page pulls into Web Audio.
int web_install_sound();

// What refills the game's audio streams (DUMB's, through al_poll_duh) before
// each block the page pulls: the page pulls between the game's frames, at
// the audio's pace. Called only while the game waits for the page.
void web_sound_refill_with(void (*refill)());

// The picture for a page that draws with a 2D canvas (web_picture.cpp),
// called by the page: the 800x600 RGBA frame it fills in; the picture made
// `width` x `height` (its RGBA pixels returned, unset until the whole frame
// is scaled into it); and rows `first` to
// `first + count - 1` of the frame scaled into it, which returns the
// picture's rows rewritten as top * 65536 + bottom (0: none).
extern "C" {
std::uint8_t *web_picture_frame();
std::uint8_t *web_picture_resize(int width, int height);
int web_picture_scale(int first, int count);
}
