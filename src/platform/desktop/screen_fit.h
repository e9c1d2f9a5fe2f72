// Where the 800x600 picture goes on a screen of another size, and which
// source pixel each screen pixel shows. Pure arithmetic, no library calls,
// so that it can be tested as a table.
#pragma once

struct fit_rect {
    int x, y, w, h;
};

// The largest rectangle of the frame's proportions that fits the screen,
// centred: a larger screen scales the picture up, a smaller one down, and
// nothing is ever cut off. An exact multiple keeps the proportions exactly;
// otherwise the short side is rounded down by under one pixel.
fit_rect fit_picture(int frame_w, int frame_h, int screen_w, int screen_h);

// A window's decorations, as the window manager reports them.
struct frame_borders {
    int top, left, bottom, right;
};

// Where a window goes on a display: its inside (x, y, w, h, in window
// units, as SDL places and sizes windows) and the frame's scale, 0 below 1x.
struct window_place {
    int x, y, w, h;
    int scale;
};

// The window, decorations included, inside the display's usable area (in
// window units) and centred there: at the asked scale (0: the largest whole
// scale that fits, up to max_scale), lowered where it does not fit, and
// below 1x at the largest 4:3 that fits where not even 1x does. `density`
// is real pixels per window unit; scales count real pixels.
window_place place_window(int frame_w, int frame_h, fit_rect area, frame_borders borders,
                          double density, int asked_scale, int max_scale);

// The display (an index into `displays`) that holds most of `window`; the
// first when it overlaps none.
int display_holding(fit_rect window, const fit_rect *displays, int count);

// Nearest neighbour: the source index (0 to src_len - 1) shown at position
// i (0 to dest_len - 1) of a line scaled from src_len to dest_len, sampled
// at the centre of the destination pixel.
int nearest_source(int i, int dest_len, int src_len);
