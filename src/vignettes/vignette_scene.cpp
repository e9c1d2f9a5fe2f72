// Plays a keyframe script between two black bars, with the vignette music.
#include "vignettes/vignette_scene.h"

#include "music/music.h"
#include "shell/flags.h"
#include "shell/input.h"
#include "shell/resources.h"
#include "vignettes/vignette_script.h"

int vignette_tick = 0;

namespace {

const vignette_script *playing = &vignette_scripts[0];

const int cell_w = 11, cell_h = 14;
const int caption_x = 400, caption_y = 250;

void draw_keyframe(const keyframe &k)
{
    for (int i = 0; i < k.figures.count; ++i) {
        const placement &p = k.figures.items[i];
        masked_blit(vignette_sheet, back_buffer, p.sheet_x, 0, p.x, p.y, cell_w, cell_h);
    }
    if (k.caption)
        textout_centre_ex(back_buffer, game_font, k.caption, caption_x, caption_y, colour_black, -1);
}

// Leaves quit_requested alone: an Esc on the tick the exit was reached
// still gives the ending's music, then the menu.
void enter()
{
    play_vignette_track();
    esc_latch = false;   // an Esc held from the run ends the vignette at once
    vignette_tick = 0;
    scene_finished = false;
}

bool is_done()
{
    return quit_requested || scene_finished;
}

void update()
{
    if (esc_pressed())
        quit_requested = true;
    esc_latch = input.esc;
    vignette_tick += 1;
}

void draw()
{
    clear_to_color(back_buffer, colour_background);
    draw_letterbox();
    if (draw_vignette_frame(*playing, vignette_tick))
        scene_finished = true;
}

template <int n>
void enter_ending()
{
    playing = &vignette_scripts[n];
    enter();
}

} // namespace

void draw_letterbox()
{
    rectfill(back_buffer, 0, 0, 800, 200, colour_black);
    rectfill(back_buffer, 0, 400, 800, 600, colour_black);
}

bool draw_vignette_frame(const vignette_script &script, int tick)
{
    int end = 0;
    for (int i = 0; i < script.count; ++i) {
        end += script.keyframes[i].duration();
        if (end > tick) {
            draw_keyframe(script.keyframes[i]);
            return false;
        }
    }
    return true;
}

const scene vignette_scenes[5] = {
    {"vignette0", enter_ending<0>, is_done, update, draw},
    {"vignette1", enter_ending<1>, is_done, update, draw},
    {"vignette2", enter_ending<2>, is_done, update, draw},
    {"vignette3", enter_ending<3>, is_done, update, draw},
    {"vignette4", enter_ending<4>, is_done, update, draw},
};
