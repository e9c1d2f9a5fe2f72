// Reading the game's keys from Allegro's key array, key buffer and mouse,
// shared by both platforms so that a replay reads exactly what the game does.
#pragma once

#include "platform/platform.h"

void read_allegro_input(input_state &input);

// Adds the taps noted since the last update (key_taps.h) to keys read as
// they stand: the game's platforms read their keys and then these.
void take_input_taps(input_state &input);
