/*
 * Ties each key's input_state field to its codes and names; a row's index also gives its bit
 * through game_key_bit, so row order matters.
 */
#include "platform/game_keys.h"

#include <allegro.h>

const game_key game_keys[game_key_count] = {
    {&input_state::esc, KEY_ESC, 27, "ESC", "Escape", "Escape"},
    {&input_state::space, KEY_SPACE, ' ', "SPACE", "Space", "Space"},
    {&input_state::left, KEY_LEFT, 0, "LEFT", "ArrowLeft", "Left"},
    {&input_state::right, KEY_RIGHT, 0, "RIGHT", "ArrowRight", "Right"},
    {&input_state::up, KEY_UP, 0, "UP", "ArrowUp", "Up"},
    {&input_state::down, KEY_DOWN, 0, "DOWN", "ArrowDown", "Down"},
};
