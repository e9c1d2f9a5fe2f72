// Everything start-up makes once and keeps until the process ends.
#pragma once

#include <allegro.h>

extern BITMAP *back_buffer;      // every scene draws its frame here
extern BITMAP *tile_sheet;       // bmp/leveltiles.bmp
extern BITMAP *player_sheet;     // bmp/playersprite.bmp
extern BITMAP *vignette_sheet;   // bmp/vignettes.bmp
extern BITMAP *item_image;       // bmp/box.bmp
extern FONT *game_font;          // bmp/font.pcx
extern BITMAP *level_layer;      // the level behind the player
extern BITMAP *overlay_layer;    // the level in front of the player

// Made with makecol once the graphics mode is set, so they match its layout.
extern int colour_mask;
extern int colour_black;
extern int colour_white;
extern int colour_background;

// The named colours (the mode must be set), the three 800x600 buffers, the
// overlay filled with the mask colour.
void make_colours_and_buffers();

// make_colours_and_buffers, then the four pictures and the font from bmp/.
// Ends the process with a message naming the file and status 1 when one is
// missing, damaged or too small.
void load_resources();
