// The player's settings on the desktop: music volume and mute, the game's
// speed, pausing when the window loses focus, the keys of the six controls
// and the pad's jump and back buttons; and settings.ini, the plain text
// file they are kept in. Pure: the key names are checked by a function the
// caller gives (SDL's, in the game), so the tests drive all of it.
#pragma once

#include <string>
#include <vector>

// The controls a player moves, in the file's order.
enum player_control { control_left, control_right, control_up, control_down, control_jump, control_back };
const int control_count = 6;
// The pad's buttons a player moves: jump and back.
enum pad_control { pad_jump, pad_back };
const int pad_control_count = 2;
// Each control is on up to two keys or buttons.
const int binding_slots = 2;

struct binding {
    std::string names[binding_slots];   // "" where the slot is free

    bool empty() const { return names[0].empty() && names[1].empty(); }
    bool operator==(const binding &other) const
    {
        return names[0] == other.names[0] && names[1] == other.names[1];
    }
};

struct player_settings {
    int music_volume = 100;   // percent
    bool mute = false;
    int speed = 100;          // percent of 60 updates a second, 50 to 100 by 10
    bool pause_on_focus_loss = false;
    binding keys[control_count];
    binding pad[pad_control_count];

    bool operator==(const player_settings &other) const;
    bool operator!=(const player_settings &other) const { return !(*this == other); }
};

const int min_speed = 50;
const int speed_step = 10;

// The settings of the game as it always was; `pause_on_focus_loss` is the
// one default that depends on the build (on for the installed game).
player_settings default_settings(bool pause_on_focus_loss);

// The control's word in the file ("left"), its name on the settings screen
// ("Left"), and the game key it holds (an index into game_keys).
const char *control_word(int control);
const char *control_title(int control);
int control_game_key(int control);
const char *pad_control_word(int control);

// SDL's game controller names of the buttons a control may be put on
// (a, b, x, y, back, start, the shoulders, the sticks' presses...); the
// d-pad walks and the guide button opens the settings, so neither is one.
bool pad_button_name(const std::string &name);

// The key's name as the game shows and writes it, "" for none: given by
// the caller (SDL's names in the game).
using key_namer = std::string (*)(const std::string &name);

// Puts key `name` in `slot` of `control`, taking it off any other control
// that had it (a key moves; it never holds two controls). Same for buttons.
void set_key(player_settings &s, int control, int slot, const std::string &name);
void set_pad_button(player_settings &s, int control, int slot, const std::string &name);

// The largest settings file read: a screenful of lines is a few hundred
// bytes; anything near this is no settings file.
const std::size_t max_settings_bytes = 64 * 1024;

// Reads settings.ini's text over `s`: each line that cannot be read leaves
// its setting as it was and adds one message ("line 3: ..."), as does a
// text that is no text at all (then nothing of it is read).
std::vector<std::string> read_settings_text(const std::string &text, player_settings &s,
                                            key_namer name_key);

// The whole file for `s`, every setting in it.
std::string settings_text(const player_settings &s);
