// The player's settings: settings.ini's lines as values and one-line
// messages (what cannot be read keeps its default), the file written and
// read back, and the settings screen's model, round trip to the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/player_settings.h"
#include "platform/desktop/settings_screen.h"

namespace {

// SDL's names stand in for the game's: a few keys, any case, named back
// as SDL writes them.
std::string test_key(const std::string &name)
{
    // A name that is found comes back in the list's spelling, so "left" becomes "Left"; any other,
    // such as "Q", comes back empty, and the reader then refuses it. Sizes are compared first
    // because this std::equal takes its length from k alone and would read past the end of a
    // shorter name.
    for (const char *known : {"Left", "Right", "Up", "Down", "Space", "Escape", "A", "D", "W", "Keypad 4"}) {
        std::string k = known;
        if (k.size() == name.size() &&
            std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return k;
    }
    return "";
}

const player_settings plain = default_settings(false);

// Takes a bare function pointer, so the lambdas given to it can capture nothing. The change goes
// into a copy of plain, so an expected value lists just what differs from the defaults.
player_settings with(void (*change)(player_settings &))
{
    player_settings s = plain;
    change(s);
    return s;
}

// One text and what reading it over plain must give. The text is a std::string since the last case
// holds a zero byte: its length of 27 takes the 26 readable characters and the NUL behind them,
// where a C string would stop at 26.
struct file_case {
    const char *what;
    std::string text;
    player_settings expected;
    std::vector<std::string> messages;
};

TEST(player_settings, lines_read_as_values_and_each_refusal_as_one_message)
{
    const file_case cases[] = {
        {"empty: the plain game", "", plain, {}},
        {"comments and blank lines", "# mine\n\n; old style\n   \n", plain, {}},
        {"sound and game",
         "[sound]\nmusic_volume = 40\nmute = YES\n[game]\r\nspeed = 70\r\npause_on_focus_loss = yes\r\n",
         with([](player_settings &s) {
             s.music_volume = 40;
             s.mute = true;
             s.speed = 70;
             s.pause_on_focus_loss = true;
         }),
         {}},
        {"ends of the ranges", "[sound]\nmusic_volume=0\n[game]\nspeed=50\n",
         with([](player_settings &s) { s.music_volume = 0, s.speed = 50; }), {}},
        {"out of range, not a number, not a step",
         "[sound]\nmusic_volume = 101\nmute = maybe\n[game]\nspeed = 55\nspeed = 40\nspeed = -50\n",
         plain,
         {"line 2: music_volume is 0 to 100, not '101'", "line 3: mute is yes or no, not 'maybe'",
          "line 5: speed is 50 to 100 in steps of 10, not '55'",
          "line 6: speed is 50 to 100 in steps of 10, not '40'",
          "line 7: speed is 50 to 100 in steps of 10, not '-50'"}},
        {"two keys, any case", "[keys]\nleft = left, a\n",
         with([](player_settings &s) { s.keys[control_left].names[1] = "A"; }), {}},
        {"a key given to a second control leaves the first", "[keys]\njump = A\nleft = a\n",
         with([](player_settings &s) {
             // "jump = A" replaces Space, then "left = a" takes that A away, so Jump ends with no
             // key and its default does not return.
             s.keys[control_left].names[0] = "A";
             s.keys[control_jump].names[0] = "";
         }),
         {}},
        {"a default key moved: its control keeps its other",
         "[keys]\nleft = Left, Keypad 4\nright = Left\n",
         with([](player_settings &s) {
             // Left is given two keys and loses the first to Right; the second moves up into slot
             // 0, so no gap stays in front.
             s.keys[control_left].names[0] = "Keypad 4";
             s.keys[control_right].names[0] = "Left";
         }),
         {}},
        {"unknown keys, three keys, an empty name", "[keys]\nleft = Q\nup = W, A, D\ndown = , W\n", plain,
         {"line 2: no key is called 'Q'", "line 3: more than two keys", "line 4: an empty key name"}},
        {"pad buttons", "[pad]\njump = x, A\nback = start\n",
         with([](player_settings &s) {
             // Button names are kept in lower case, so "A" is stored as "a". A line replaces both
             // slots: "back = start" must also clear the second one, which holds start by default.
             s.pad[pad_jump].names[0] = "x";
             s.pad[pad_jump].names[1] = "a";
             s.pad[pad_back].names[0] = "start";
             s.pad[pad_back].names[1] = "";
         }),
         {}},
        {"the d-pad and guide are no jump", "[pad]\njump = dpup\nback = guide\n", plain,
         {"line 2: no button is called 'dpup'", "line 3: no button is called 'guide'"}},
        {"unknown names and sections, said once",
         "volume = 3\n[colours]\nsky = blue\nsea = green\n[sound]\nloudness = 9\nmute\nmute = yes\n",
         with([](player_settings &s) { s.mute = true; }),
         {"line 1: 'volume' outside a section", "line 2: no section '[colours]'",
          "line 6: no setting 'loudness' in [sound]", "line 7: no setting: 'mute'"}},
        {"a setting in the wrong section", "[game]\nmute = yes\n", plain,
         {"line 2: no setting 'mute' in [game]"}},
        {"a line with control characters", "[sound]\nmute = y\x1b[2Jes\nmusic_volume = 20\n",
         with([](player_settings &s) { s.music_volume = 20; }), {"line 2: not text"}},
        {"binary: nothing read", std::string("[sound]\nmusic_volume = 20\n\0\x01\x02", 27), plain,
         {"not text: none of it read"}},
    };
    for (const file_case &c : cases) {
        player_settings s = plain;
        std::vector<std::string> messages = read_settings_text(c.text, s, test_key);
        EXPECT_EQ(messages, c.messages) << c.what;
        EXPECT_TRUE(s == c.expected) << c.what << "\n" << settings_text(s);
    }
}

TEST(player_settings, the_file_written_reads_back_the_same)
{
    player_settings changed = with([](player_settings &s) {
        s.music_volume = 30;
        s.mute = true;
        s.speed = 80;
        s.pause_on_focus_loss = true;
        set_key(s, control_jump, 1, "W");
        set_key(s, control_up, 0, "");   // a control on no key at all
        set_pad_button(s, pad_back, 1, "b");
    });
    for (const player_settings &s : {plain, default_settings(true), changed}) {
        // The target starts out different on purpose: the pause setting is the opposite, and the
        // volume of 7 is neither the 100 of plain nor the 30 of changed. A line left out of the
        // written text then shows as a difference instead of being hidden by an equal default.
        player_settings back = default_settings(!s.pause_on_focus_loss);
        back.music_volume = 7;
        // No messages means that the writer produces only lines the reader accepts, including
        // whatever stands for a control without keys.
        EXPECT_EQ(read_settings_text(settings_text(s), back, test_key), std::vector<std::string>{});
        EXPECT_TRUE(back == s) << settings_text(s) << "\nread back as\n" << settings_text(back);
    }
    // Every section and line of the file as a player reads it.
    EXPECT_NE(settings_text(plain).find("[sound]\nmusic_volume = 100\nmute = no\n"), std::string::npos);
    EXPECT_NE(settings_text(plain).find("[pad]\njump = a\nback = back, start\n"), std::string::npos);
    EXPECT_NE(settings_text(changed).find("jump = Space, W\n"), std::string::npos);
}

void act(settings_screen &screen, player_settings &s, std::initializer_list<screen_action> actions)
{
    // screen_act returns true when the screen is to close, so each action passed here must leave
    // it open. Closing steps are called directly by the tests.
    for (screen_action a : actions)
        EXPECT_FALSE(screen_act(screen, s, a, plain));
}

using A = screen_action;

TEST(settings_screen, values_change_within_their_ranges)
{
    settings_screen screen;
    player_settings s = plain;
    // The volume starts at 100, so right finds no room and two lefts give 80. Six lefts on the
    // speed are one more than the five steps between 100 and 50, so at least one must be held at
    // the lower end.
    act(screen, s, {A::right, A::left, A::left, A::down, A::pick, A::down, A::left, A::left, A::left,
                    A::left, A::left, A::left, A::down, A::right});
    EXPECT_EQ(s.music_volume, 80);
    EXPECT_TRUE(s.mute);
    EXPECT_EQ(s.speed, 50);
    EXPECT_TRUE(s.pause_on_focus_loss);
    // Up from the first line is the last; its pick closes, as close does.
    screen = settings_screen{};
    act(screen, s, {A::up});
    EXPECT_EQ(screen.selected, item_close);
    EXPECT_TRUE(screen_act(screen, s, A::pick, plain));
    EXPECT_TRUE(screen_act(screen, s, A::close, plain));
}

TEST(settings_screen, a_control_takes_the_key_pressed_and_esc_cancels)
{
    settings_screen screen;
    player_settings s = plain;
    screen.selected = item_first_key + control_jump;
    act(screen, s, {A::right, A::pick});
    EXPECT_EQ(screen_text(screen, s, screen.selected).value, "press a key (Esc: cancel)");
    screen_key(screen, s, "Left");   // the second key of Jump, taken off Left
    EXPECT_EQ(s.keys[control_jump].names[1], "Left");
    // Left was the only key of its control, so giving it to Jump leaves that control with none.
    EXPECT_TRUE(s.keys[control_left].empty());
    EXPECT_EQ(screen_text(screen, s, screen.selected).value, "Space  [Left]");
    // Esc while a key is awaited cancels that and leaves the screen open.
    act(screen, s, {A::pick, A::close});
    // The wait has ended, so this key must be ignored; otherwise A would replace Left in the
    // second slot.
    screen_key(screen, s, "A");
    EXPECT_EQ(s.keys[control_jump].names[1], "Left");
    // Pad buttons: a d-pad press cancels, a button takes the control.
    screen.selected = item_first_pad + pad_back;
    // The key steps above left the slot at 1, and the checks below look at names[0].
    screen.slot = 0;
    act(screen, s, {A::pick});
    screen_button(screen, s, "dpdown");
    EXPECT_TRUE(s.pad[pad_back] == plain.pad[pad_back]);
    act(screen, s, {A::pick});
    screen_button(screen, s, "a");
    EXPECT_EQ(s.pad[pad_back].names[0], "a");
    EXPECT_TRUE(s.pad[pad_jump].empty());
    // Through the file and back: what the screen made is what is read.
    player_settings back = plain;
    // The target begins with the defaults, so it can match only if the text also states which
    // controls were emptied.
    EXPECT_EQ(read_settings_text(settings_text(s), back, test_key), std::vector<std::string>{});
    EXPECT_TRUE(back == s);
    // Reset to defaults.
    screen.selected = item_reset;
    act(screen, s, {A::pick});
    EXPECT_TRUE(s == plain);
}

} // namespace
