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

// The largest whole scale at which the frame fits in the area, from 1 (even
// when 1 does not fit) to max_scale.
int whole_scale(int frame_w, int frame_h, int area_w, int area_h, int max_scale);

// Nearest neighbour: the source index (0 to src_len - 1) shown at position
// i (0 to dest_len - 1) of a line scaled from src_len to dest_len, sampled
// at the centre of the destination pixel.
int nearest_source(int i, int dest_len, int src_len);
