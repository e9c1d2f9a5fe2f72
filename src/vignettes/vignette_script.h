// Keyframe scripts of the ending vignettes: who stands where, tick by tick.
#pragma once

#include <initializer_list>

#include <allegro.h>

// One figure: a cell of the vignette sheet drawn at a place on the screen.
struct placement {
    int sheet_x;   // the cell, a multiple of 11
    int x, y;      // top-left pixel on back_buffer
};

constexpr int max_figures = 6;

// The figures of a keyframe in drawing order; later ones cover earlier ones.
struct figure_list {
    placement items[max_figures]{};
    int count = 0;
    constexpr figure_list(std::initializer_list<placement> list)
    {
        for (const placement &p : list)
            items[count++] = p;
    }
};

// One step of a script: a window of ticks, both ends included.
struct keyframe {
    int first_tick, last_tick;
    figure_list figures;
    const char *caption;   // null for none

    constexpr int duration() const { return last_tick - first_tick + 1; }
};

struct vignette_script {
    const keyframe *keyframes;
    int count;
    int finishing_tick;   // the sum of the durations
};

// The endings for 0 to 4 items collected.
extern const vignette_script vignette_scripts[5];

// Black bars over rows 0 to 200 and 400 to 599.
void draw_letterbox();

// Draws the keyframe that covers `tick` and returns false; returns true,
// drawing nothing, once the script has run out.
bool draw_vignette_frame(const vignette_script &script, int tick);
