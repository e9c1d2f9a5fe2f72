/*
 * Turns the text of the settings file into a player_settings and back, without touching the disk.
 * The reader walks the text line by line under the current section heading, checks each value
 * before storing it, and answers a refused line with a numbered message while reading goes on. Pad
 * names are checked against a table here, key names by the function the caller hands in. Bindings
 * from the file and those set through set_key or set_pad_button take the same path, which keeps a
 * name from sitting on two controls at once.
 */
#include "platform/desktop/player_settings.h"

#include <cstdlib>
#include <utility>

#include "platform/game_keys.h"
#include "platform/message_text.h"

namespace {

struct control_row {
    const char *word;
    const char *title;
    // Serves as the control's identity: control_game_key looks for the same member pointer in
    // game_keys.
    bool input_state::*held;
};

// The file's order; each control holds one of game_keys.
const control_row controls[control_count] = {
    {"left", "Left", &input_state::left},       {"right", "Right", &input_state::right},
    {"up", "Up", &input_state::up},             {"down", "Down", &input_state::down},
    {"jump", "Jump", &input_state::space},      {"back", "Back", &input_state::esc},
};

// Indexed by pad control number, as player_settings::pad is, so both have to keep the same order.
const char *const pad_words[pad_control_count] = {"jump", "back"};

// Lower case throughout, because pad_button_name compares exactly and pad_name_of lowers what it
// is given first.
const char *const pad_buttons[] = {"a", "b", "x", "y", "back", "start", "leftstick", "rightstick",
                                   "leftshoulder", "rightshoulder", "misc1", "paddle1", "paddle2",
                                   "paddle3", "paddle4", "touchpad"};

std::string trimmed(const std::string &text)
{
    // Stripping '\r' as well lets a file with Windows line ends read the same.
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string lower(std::string text)
{
    // ASCII letters only, whatever the locale, so the bytes of UTF-8 letters pass unchanged.
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

bool has_control_bytes(const std::string &text)
{
    // Read as unsigned, or bytes of 128 and up could turn negative and count as below 32.
    for (unsigned char c : text)
        if ((c < 32 && c != '\t' && c != '\r') || c == 127)
            return true;
    return false;
}

// A whole number from `low` to `high`; false for anything else.
bool whole_number(const std::string &text, int low, int high, int &into)
{
    // Four digits at most keep atoi far from overflow. "0050" reads as 50, while "00050", "+50"
    // and "-1" are refused.
    if (text.empty() || text.size() > 4)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    int n = std::atoi(text.c_str());
    if (n < low || n > high)
        return false;
    into = n;
    return true;
}

bool yes_no(const std::string &text, bool &into)
{
    std::string word = lower(text);
    if (word != "yes" && word != "no")
        return false;
    into = word == "yes";
    return true;
}

// "Left, A" as up to two names, each made the game's own by `name_of`; an
// empty string with the reason when it cannot be.
std::string read_names(const std::string &text, std::string (*name_of)(const std::string &),
                       std::string (&names)[binding_slots], const char *what)
{
    // An empty return means success here; any other text is the reason for refusal. `names` may
    // already be partly filled by then, so the caller must not use it after a refusal.
    std::string rest = text;
    int count = 0;
    if (rest.empty())
        return "";   // the control on no key at all, as the player chose
    while (true) {
        std::size_t comma = rest.find(',');
        std::string one = trimmed(rest.substr(0, comma));
        // A trailing comma ends up here too: "Left," leaves an empty rest for the second round.
        if (one.empty())
            return std::string("an empty ") + what + " name";
        if (count == binding_slots)
            return std::string("more than two ") + what + "s";
        // The spelling stored is the one name_of returns, not the one typed: "Start" and "start"
        // both become "start" for the pad, so put_name's exact comparison sees them as the same
        // button.
        std::string name = name_of(one);
        if (name.empty())
            return std::string("no ") + what + " is called '" + shown_text(one) + "'";
        names[count++] = name;
        if (comma == std::string::npos)
            return "";
        rest = rest.substr(comma + 1);
    }
}

std::string pad_name_of(const std::string &name)
{
    std::string word = lower(name);
    return pad_button_name(word) ? word : "";
}

void put_name(binding *bindings, int count, int control, int slot, const std::string &name)
{
    // A name is taken from whichever slot held it before. With left on {Left, A}, giving Left to
    // jump clears left's first slot, and the loop below moves A up into it. `name` has to be a
    // string outside `bindings`, since this clearing would empty it too.
    if (!name.empty())
        for (int c = 0; c < count; ++c)
            for (std::string &other : bindings[c].names)
                if (other == name)
                    other.clear();
    bindings[control].names[slot] = name;
    // A free first slot takes the second's name: the first is the one shown.
    for (int c = 0; c < count; ++c)
        if (bindings[c].names[0].empty())
            std::swap(bindings[c].names[0], bindings[c].names[1]);
}

} // namespace

bool player_settings::operator==(const player_settings &o) const
{
    for (int c = 0; c < control_count; ++c)
        if (!(keys[c] == o.keys[c]))
            return false;
    for (int c = 0; c < pad_control_count; ++c)
        if (!(pad[c] == o.pad[c]))
            return false;
    // A field added to player_settings needs its comparison here, or two sets differing only in it
    // count as equal.
    return music_volume == o.music_volume && mute == o.mute && speed == o.speed &&
           pause_on_focus_loss == o.pause_on_focus_loss;
}

player_settings default_settings(bool pause_on_focus_loss)
{
    player_settings s;
    s.pause_on_focus_loss = pause_on_focus_loss;
    // Written straight into the slots, past put_name, so the defaults have to be distinct by
    // themselves.
    for (int c = 0; c < control_count; ++c)
        s.keys[c].names[0] = game_keys[control_game_key(c)].desktop_name;
    s.pad[pad_jump].names[0] = "a";
    s.pad[pad_back].names[0] = "back";
    s.pad[pad_back].names[1] = "start";
    return s;
}

const char *control_word(int control)
{
    return controls[control].word;
}

const char *control_title(int control)
{
    return controls[control].title;
}

int control_game_key(int control)
{
    for (int i = 0; i < game_key_count; ++i)
        if (game_keys[i].held == controls[control].held)
            return i;
    // Index 0 is also a real entry's, so the result does not tell a miss; a new control needs its
    // field in game_keys.
    return 0;
}

const char *pad_control_word(int control)
{
    return pad_words[control];
}

bool pad_button_name(const std::string &name)
{
    for (const char *button : pad_buttons)
        if (name == button)
            return true;
    return false;
}

void set_key(player_settings &s, int control, int slot, const std::string &name)
{
    // Neither this nor set_pad_button checks the name or the indexes: the caller passes a name
    // already in its stored spelling.
    put_name(s.keys, control_count, control, slot, name);
}

void set_pad_button(player_settings &s, int control, int slot, const std::string &name)
{
    put_name(s.pad, pad_control_count, control, slot, name);
}

std::vector<std::string> read_settings_text(const std::string &text, player_settings &s,
                                            key_namer name_key)
{
    // `s` is not reset first: settings the text leaves out or gets wrong keep the value they came
    // with, and a later line overrides an earlier one.
    std::vector<std::string> messages;
    if (text.find('\0') != std::string::npos) {
        messages.push_back("not text: none of it read");
        return messages;
    }
    std::string section;
    std::size_t at = 0;
    for (int number = 1; at < text.size(); ++number) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = trimmed(text.substr(at, end - at));
        // After a last line without a newline this is one past the size, which ends the loop.
        at = end + 1;
        auto refuse = [&](const std::string &why) {
            messages.push_back("line " + std::to_string(number) + ": " + why);
        };
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (has_control_bytes(line)) {
            refuse("not text");
            continue;
        }
        if (line[0] == '[') {
            // For "[Keys]" the bracket is at 5, so four characters from 1 give "keys". Without a
            // bracket the length is huge and substr takes the rest; the check on the last
            // character then refuses it, as it does "[keys] # mine".
            section = lower(trimmed(line.substr(1, line.find(']') - 1)));
            if (line.back() != ']' ||
                (section != "sound" && section != "game" && section != "keys" && section != "pad")) {
                refuse("no section '" + shown_text(line) + "'");
                // No accepted heading has this name, so the lines below are skipped until the next
                // heading.
                section = "?";
            }
            continue;
        }
        if (section == "?")
            continue;   // said once, at its heading
        std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            refuse("no setting: '" + shown_text(line) + "'");
            continue;
        }
        // Split at the first '=', so "jump = =" still gives the value "=".
        std::string name = lower(trimmed(line.substr(0, equals)));
        std::string value = trimmed(line.substr(equals + 1));
        std::string shown = "'" + shown_text(value) + "'";
        int number_read = 0;
        bool flag = false;
        if (section == "sound" && name == "music_volume") {
            if (whole_number(value, 0, 100, number_read))
                s.music_volume = number_read;
            else
                refuse("music_volume is 0 to 100, not " + shown);
        } else if (section == "sound" && name == "mute") {
            if (yes_no(value, flag))
                s.mute = flag;
            else
                refuse("mute is yes or no, not " + shown);
        } else if (section == "game" && name == "speed") {
            // The message spells out min_speed and speed_step in figures, so it has to change
            // along with them.
            if (whole_number(value, min_speed, 100, number_read) && number_read % speed_step == 0)
                s.speed = number_read;
            else
                refuse("speed is 50 to 100 in steps of 10, not " + shown);
        } else if (section == "game" && name == "pause_on_focus_loss") {
            if (yes_no(value, flag))
                s.pause_on_focus_loss = flag;
            else
                refuse("pause_on_focus_loss is yes or no, not " + shown);
        } else if (section == "keys" || section == "pad") {
            bool keys = section == "keys";
            int count = keys ? control_count : pad_control_count;
            int control = -1;
            for (int c = 0; c < count; ++c)
                if (name == (keys ? control_word(c) : pad_control_word(c)))
                    control = c;
            std::string names[binding_slots];
            std::string why = control < 0 ? "no setting '" + shown_text(name) + "' in [" + section + "]"
                                          : read_names(value, keys ? name_key : pad_name_of, names,
                                                       keys ? "key" : "button");
            if (!why.empty()) {
                refuse(why);
                continue;
            }
            // Both slots are written, so "jump = X" over {Space, Z} first gives {X, Z} and then
            // {X, empty}. A name repeated on a later line moves there: after "left = A" and "jump
            // = A", only jump has A.
            for (int slot = 0; slot < binding_slots; ++slot) {
                if (keys)
                    set_key(s, control, slot, names[slot]);
                else
                    set_pad_button(s, control, slot, names[slot]);
            }
        } else {
            refuse(section.empty() ? "'" + shown_text(name) + "' outside a section"
                                   : "no setting '" + shown_text(name) + "' in [" + section + "]");
        }
    }
    return messages;
}

std::string settings_text(const player_settings &s)
{
    auto yes = [](bool b) { return std::string(b ? "yes" : "no"); };
    auto names = [](const binding &b) {
        // Relies on put_name filling the first slot before the second: an empty first one would
        // write ", A", which read_names refuses.
        return b.names[1].empty() ? b.names[0] : b.names[0] + ", " + b.names[1];
    };
    std::string text =
        "# vexhold's settings, also changed on the settings screen (F1).\n"
        "# Keys as SDL names them (Left, Space, A, Keypad 4...), pad buttons as SDL's\n"
        "# game controllers name them (a, b, x, y, back, start, leftshoulder...);\n"
        "# up to two each, after a comma.\n"
        "\n[sound]\n"
        "music_volume = " + std::to_string(s.music_volume) + "\n"
        "mute = " + yes(s.mute) + "\n"
        "\n[game]\n"
        "speed = " + std::to_string(s.speed) + "\n"
        "pause_on_focus_loss = " + yes(s.pause_on_focus_loss) + "\n"
        "\n[keys]\n";
    // The words come from the same tables the reader matches against, and must stay lower case
    // because it lowers each name before comparing.
    for (int c = 0; c < control_count; ++c)
        text += std::string(control_word(c)) + " = " + names(s.keys[c]) + "\n";
    text += "\n[pad]\n";
    for (int c = 0; c < pad_control_count; ++c)
        text += std::string(pad_control_word(c)) + " = " + names(s.pad[c]) + "\n";
    return text;
}
