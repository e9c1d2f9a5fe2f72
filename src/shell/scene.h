// The scene contract and the loop that runs every scene.
#pragma once

#include <atomic>

// A scene is four operations over globals of its own file.
struct scene {
    const char *name;      // for traces and replay logs
    void (*enter)();       // once, before anything else
    bool (*is_done)();     // at the top of every pass; true ends the scene
    void (*update)();      // once per pending 60 Hz tick
    void (*draw)();        // once per pass, into back_buffer
};

// 60 Hz ticks counted by the timer and not yet run.
extern std::atomic<int> tick_counter;

// The timer callback: one tick, nothing else.
void tick_callback();

// Runs one scene from enter until is_done holds at the top of a pass.
void scene_run(const scene &s);

// The two halves of scene_run: the clear and enter, then one pass (music
// poll, every pending update, one draw, the copy to the screen).
void scene_begin(const scene &s);
void scene_pass(const scene &s);
