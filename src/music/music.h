// The four tracker modules, the one running player and the music changes.
#pragma once

#include <aldumb.h>

extern DUH *music_tracks[4];          // c1, c2, c3 (ambient), d (vignettes)
extern AL_DUH_PLAYER *music_player;   // null while nothing plays
extern int ambient_index;             // the last ambient pick, 0 to 2

// Sound start-up (one message if it fails) and the four modules.
void init_music();

// Stops and frees the running player, if any.
void stop_music();

// Starts a track from its beginning; a missing module leaves it silent.
void play_track(int track);

// Switches to another ambient track, never the one playing last.
void shuffle_ambient();

// Starts the vignette track from its beginning.
void play_vignette_track();
