// Reading the game's keys from Allegro's key array, key buffer and mouse,
// shared by both platforms so that a replay reads exactly what the game does.
#pragma once

#include "platform/platform.h"

void read_allegro_input(input_state &input);
