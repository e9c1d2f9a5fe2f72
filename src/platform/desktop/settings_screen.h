// The settings screen's model: its lines, moving between them, changing a
// value, putting a control on a new key or pad button. Pure; the desktop
// draws the lines over the picture and feeds it the keys and buttons.
#pragma once

#include <string>

#include "platform/desktop/player_settings.h"

// The lines, top to bottom.
enum screen_item {
    item_music_volume,
    item_mute,
    item_speed,
    item_pause_on_focus_loss,
    item_first_key,                                 // one per control
    item_first_pad = item_first_key + control_count,  // pad jump, pad back
    item_reset = item_first_pad + pad_control_count,
    item_close,
    screen_item_count
};

enum class screen_action { up, down, left, right, pick, close };

struct settings_screen {
    int selected = 0;
    int slot = 0;   // of a control's two keys, the one left and right chose
    enum { choosing, waiting_key, waiting_button } mode = choosing;
};

// Acts on the screen; true when it closes (close, or picking the last line).
// While a key or button is awaited, close cancels that and nothing more.
bool screen_act(settings_screen &screen, player_settings &s, screen_action action,
                const player_settings &defaults);

// While a key is awaited: the key, by name, goes on the chosen control.
void screen_key(settings_screen &screen, player_settings &s, const std::string &key_name);

// While a button is awaited: the pad button, by SDL's name, goes on it; a
// button no control may have (the d-pad, the guide) cancels.
void screen_button(settings_screen &screen, player_settings &s, const std::string &button_name);

struct screen_line {
    std::string label;
    std::string value;
};

screen_line screen_text(const settings_screen &screen, const player_settings &s, int item);
