// The shared scene loop: catch-up updates, one draw, one frame shown.
#include "shell/scene.h"

#include <allegro.h>
#include <aldumb.h>

#include "music/music.h"
#include "platform/platform.h"
#include "shell/input.h"
#include "shell/resources.h"

const scene *scene_running = nullptr;
bool draw_only_after_updates = false;
input_state input{};

void scene_begin(const scene &s)
{
    scene_running = &s;
    clear_to_color(back_buffer, colour_background);
    platform_scene_entered(s.name);
    s.enter();
}

void scene_pass(const scene &s)
{
    al_poll_duh(music_player);
    // No cap on catch-up: every pending tick runs before the next frame.
    int updates = 0;
    while (platform_tick_pending()) {
        platform_read_input(input);
        s.update();
        platform_tick_done();
        ++updates;
    }
    if (draw_only_after_updates && updates == 0) {
        platform_wait_for_tick();
        return;
    }
    s.draw();
    platform_present(back_buffer);
}

void scene_run(const scene &s)
{
    scene_begin(s);
    while (!s.is_done() && !platform_stop_requested())
        scene_pass(s);
}
