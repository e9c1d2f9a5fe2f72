// The shared scene loop: catch-up updates, one draw, one copy to the screen.
#include "shell/scene.h"

#include <allegro.h>
#include <aldumb.h>

#include "music/music.h"
#include "shell/platform.h"
#include "shell/resources.h"

std::atomic<int> tick_counter{0};

void tick_callback()
{
    tick_counter.fetch_add(1);
}

void scene_begin(const scene &s)
{
    clear_to_color(back_buffer, colour_background);
    platform_scene_entered(s.name);
    s.enter();
}

void scene_pass(const scene &s)
{
    al_poll_duh(music_player);
    // No cap on catch-up: every pending tick runs before the next frame.
    while (platform_tick_pending()) {
        poll_mouse();
        s.update();
        platform_tick_done();
    }
    s.draw();
    blit(back_buffer, screen, 0, 0, 0, 0, 800, 600);
    platform_frame_shown();
}

void scene_run(const scene &s)
{
    scene_begin(s);
    while (!s.is_done())
        scene_pass(s);
}
