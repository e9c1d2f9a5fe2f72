// The scene contract and the loop that runs every scene.
#pragma once

// A scene is four operations over globals of its own file.
struct scene {
    const char *name;      // for traces and replay logs
    void (*enter)();       // once, before anything else
    bool (*is_done)();     // at the top of every pass; true ends the scene
    void (*update)();      // once per pending 60 Hz tick
    void (*draw)();        // once per pass, into back_buffer
};

// The scene scene_run is running (null before the first).
extern const scene *scene_running;

// Draw only after an update ran and sleep between ticks (--low-power);
// off, the loop draws as often as it can.
extern bool draw_only_after_updates;

// Runs one scene from enter until is_done holds at the top of a pass, or
// until the game is asked to stop.
void scene_run(const scene &s);

// The two halves of scene_run: the clear and enter, then one pass (music
// poll, every pending update, one draw, the frame shown).
void scene_begin(const scene &s);
void scene_pass(const scene &s);
