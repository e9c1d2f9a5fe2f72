// The game's six keys, listed once. Every other list of them (Allegro's key
// array, the key buffer, the names in scripts and recordings, the page's key
// codes, the desktop's key names) is read from this one, in this order.
#pragma once

#include "platform/platform.h"

struct game_key {
    bool input_state::*held;   // where the update's input holds it
    int scancode;              // Allegro's KEY_*
    int ascii;                 // what a press puts in the key buffer
    const char *script_name;   // in replay scripts and recordings
    const char *page_code;     // KeyboardEvent.code on the web page
    const char *desktop_name;  // SDL's name of the key (SDL_GetScancodeFromName)
};

const int game_key_count = 6;
extern const game_key game_keys[game_key_count];

// The bit a script or recording holds key `index` of game_keys with.
constexpr unsigned game_key_bit(int index)
{
    return 1u << index;
}
