/*
 * Keeps the selected line, slot and mode of a settings menu and turns actions into changes of the
 * player's settings. Picking a binding line in screen_act only switches the mode; the next call of
 * screen_key or screen_button stores the name and switches back. While such a wait lasts the
 * selection cannot move, so the name lands on the line that was picked. screen_text builds each
 * line afresh from the same state, so changes show at the next draw.
 */
#include "platform/desktop/settings_screen.h"

#include <algorithm>

namespace {

// Clamps instead of refusing the step: a volume of 95 raised by 10 becomes 100, and lowering it
// then gives 90.
int step_within(int value, int step, int low, int high)
{
    return std::max(low, std::min(high, value + step));
}

// Relies on the enum's order: key lines, then pad lines, then reset.
bool is_binding(int item)
{
    return item >= item_first_key && item < item_reset;
}

// With slot 1 selected and only the first name set, to A, the result is "A  [-]".
std::string slots_shown(const binding &b, bool selected, int slot)
{
    std::string text;
    for (int i = 0; i < binding_slots; ++i) {
        std::string name = b.names[i].empty() ? "-" : b.names[i];
        if (selected && i == slot)
            name = "[" + name + "]";
        text += (i ? "  " : "") + name;
    }
    return text;
}

std::string yes_no(bool b)
{
    return b ? "yes" : "no";
}

} // namespace

bool screen_act(settings_screen &screen, player_settings &s, screen_action action,
                const player_settings &defaults)
{
    // During a wait close returns false too, so it takes a second close to leave the screen.
    if (screen.mode != settings_screen::choosing) {
        if (action == screen_action::close)
            screen.mode = settings_screen::choosing;
        return false;
    }
    int item = screen.selected;
    int sign = action == screen_action::left ? -1 : 1;
    switch (action) {
    case screen_action::close: return true;
    case screen_action::up:
    case screen_action::down:
        screen.selected = (item + (action == screen_action::up ? -1 : 1) + screen_item_count) %
                          screen_item_count;
        // Each newly selected line starts at its first slot.
        screen.slot = 0;
        return false;
    case screen_action::left:
    case screen_action::right:
        if (item == item_music_volume)
            s.music_volume = step_within(s.music_volume, 10 * sign, 0, 100);
        else if (item == item_speed)
            s.speed = step_within(s.speed, speed_step * sign, min_speed, 100);
        else if (item == item_mute)
            s.mute = !s.mute;
        else if (item == item_pause_on_focus_loss)
            s.pause_on_focus_loss = !s.pause_on_focus_loss;
        else if (is_binding(item))
            screen.slot = step_within(screen.slot, sign, 0, binding_slots - 1);
        return false;
    case screen_action::pick:
        if (item == item_mute)
            s.mute = !s.mute;
        else if (item == item_pause_on_focus_loss)
            s.pause_on_focus_loss = !s.pause_on_focus_loss;
        else if (item >= item_first_key && item < item_first_pad)
            screen.mode = settings_screen::waiting_key;
        else if (item >= item_first_pad && item < item_reset)
            screen.mode = settings_screen::waiting_button;
        else if (item == item_reset)
            s = defaults;
        return item == item_close;
    }
    return false;
}

void screen_key(settings_screen &screen, player_settings &s, const std::string &key_name)
{
    // The waiting mode is entered only from a key line, which keeps the index below in range.
    if (screen.mode != settings_screen::waiting_key)
        return;
    // The second slot of a control with none in its first fills the first.
    set_key(s, screen.selected - item_first_key, screen.slot, key_name);
    screen.mode = settings_screen::choosing;
}

void screen_button(settings_screen &screen, player_settings &s, const std::string &button_name)
{
    if (screen.mode != settings_screen::waiting_button)
        return;
    // A refused name leaves the old binding in place, yet the wait still ends.
    if (pad_button_name(button_name))
        set_pad_button(s, screen.selected - item_first_pad, screen.slot, button_name);
    screen.mode = settings_screen::choosing;
}

screen_line screen_text(const settings_screen &screen, const player_settings &s, int item)
{
    bool selected = screen.selected == item;
    if (selected && screen.mode == settings_screen::waiting_key)
        return {control_title(item - item_first_key), "press a key (Esc: cancel)"};
    if (selected && screen.mode == settings_screen::waiting_button)
        return {std::string("Pad ") + pad_control_word(item - item_first_pad),
                "press a button (d-pad or Esc: cancel)"};
    switch (item) {
    case item_music_volume: return {"Music volume", std::to_string(s.music_volume) + " %"};
    case item_mute: return {"Mute music", yes_no(s.mute)};
    case item_speed: return {"Game speed", std::to_string(s.speed) + " %"};
    case item_pause_on_focus_loss: return {"Pause when the window loses focus", yes_no(s.pause_on_focus_loss)};
    case item_reset: return {"Reset to defaults", ""};
    case item_close: return {"Back to the game", ""};
    default: break;
    }
    // The switch has taken the fixed lines, so a key or pad line is left; `item` must be below
    // screen_item_count, since it now indexes the arrays.
    if (item < item_first_pad)
        return {control_title(item - item_first_key),
                slots_shown(s.keys[item - item_first_key], selected, screen.slot)};
    return {std::string("Pad ") + pad_control_word(item - item_first_pad),
            slots_shown(s.pad[item - item_first_pad], selected, screen.slot)};
}
