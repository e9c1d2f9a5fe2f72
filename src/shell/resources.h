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

// Brings up the library, sound and music, input, timer, screen, colours,
// pictures, font and the pre-rendered level. Ends the process with a message
// and status 1 when something the game cannot run without is missing.
void init_game();
