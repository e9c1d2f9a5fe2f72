// The splash and the title menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/menu_scene.h"
#include "frontend/splash_scene.h"
#include "music/music.h"
#include "platform/headless/headless.h"
#include "shell/flags.h"
#include "shell/resources.h"
#include "test_support.h"

namespace {

// Counts music switches through the replay log.
struct music_counter {
    // The log is given one byte less than the buffer, so the last byte stays zero and strstr in
    // switches() finds an end even when the log is full.
    char buffer[4096] = {};
    std::FILE *log = nullptr;
    music_counter()
    {
        // Counting starts here: a switch made before the counter was constructed is not in its
        // log. Tests therefore create it after entering the menu.
        log = fmemopen(buffer, sizeof buffer - 1, "w");
        replay_options options;
        options.log = log;
        replay_begin(options);
    }
    ~music_counter() { replay_close_outputs(); }
    int switches()
    {
        // The stream holds text back in its own buffer; without the flush the latest switches
        // would be missing from the count.
        std::fflush(log);
        int n = 0;
        for (const char *p = buffer; (p = std::strstr(p, " music ")); ++p)
            ++n;
        return n;
    }
};

// Counts the updates run until the scene reports it is done. The limit of 1000 makes a splash that
// never ends fail the comparison instead of hanging the test.
int updates_until_splash_ends()
{
    int n = 0;
    while (!splash_scene.is_done() && n < 1000) {
        run_update(splash_scene);
        ++n;
    }
    return n;
}

TEST(splash, ends_on_its_121st_update_without_input)
{
    headless_setup();
    release_all_input();
    splash_scene.enter();
    EXPECT_EQ(updates_until_splash_ends(), 121);
}

TEST(splash, key_pressed_before_it_began_or_mouse_button_ends_it_at_once)
{
    headless_setup();
    release_all_input();
    // Allegro takes the scancode in the high byte and the character in the low one. The key is
    // queued before enter(), so the test fails if entering throws away waiting keys.
    simulate_keypress(KEY_A << 8 | 'a');   // during loading, say
    splash_scene.enter();
    EXPECT_EQ(updates_until_splash_ends(), 1);

    // Input is global: it is cleared so that only the mouse button can end the second splash.
    release_all_input();
    splash_scene.enter();
    mouse_b = 1;
    EXPECT_EQ(updates_until_splash_ends(), 1);
}

TEST(splash, draws_its_line_in_white_on_the_background)
{
    headless_setup();
    splash_scene.draw();
    EXPECT_EQ(rgb_at(back_buffer, 700, 500), rgb_of(colour_background));
    EXPECT_GT(count_colour(back_buffer, 88, 40, 144, 8, colour_white), 50);
}

void enter_menu_with(std::initializer_list<int> held)
{
    headless_setup();
    release_all_input();
    // The keys go down before enter(), so the menu finds them already held when it begins.
    for (int k : held)
        key[k] = 1;
    menu_scene.enter();
}

// Replaces the whole keyboard state and runs one update. Keys not listed are released, so two
// calls with the same key are one long press, and an empty list is a release.
void press(std::initializer_list<int> keys)
{
    for (int i = 0; i < KEY_MAX; ++i)
        key[i] = 0;
    for (int k : keys)
        key[k] = 1;
    run_update(menu_scene);
}

// The menu after one update with nothing held, so every latch is clear.
void enter_idle_menu()
{
    enter_menu_with({});
    press({});
}

TEST(menu, keys_held_on_entry_do_nothing_until_released)
{
    for (int k : {KEY_ESC, KEY_SPACE, KEY_UP, KEY_DOWN}) {
        enter_menu_with({k});
        music_counter music;
        press({k});
        press({k});
        EXPECT_EQ(menu_selection, 0) << k;
        EXPECT_FALSE(quit_requested || start_chosen) << k;
        EXPECT_EQ(music.switches(), 0) << k;
        press({});
        press({k});
        // Any one outcome will do, as the keys differ: Up or Down gives selection 1, Esc asks to
        // quit and Space chooses start.
        EXPECT_TRUE(menu_selection == 1 || quit_requested || start_chosen) << k;
    }
}

TEST(menu, selection_moves_once_per_press_and_changes_the_music)
{
    const struct {
        const char *what;
        std::initializer_list<int> keys;
        int presses;       // updates with the keys held
        int selection;
        int switches;
    } cases[] = {
        {"Up held", {KEY_UP}, 5, 1, 1},
        {"Down held", {KEY_DOWN}, 5, 1, 1},
        {"Up and Down together", {KEY_UP, KEY_DOWN}, 1, 0, 2},
    };
    for (const auto &c : cases) {
        enter_idle_menu();
        music_counter music;
        for (int i = 0; i < c.presses; ++i)
            press(c.keys);
        EXPECT_EQ(menu_selection, c.selection) << c.what;
        EXPECT_EQ(music.switches(), c.switches) << c.what;
    }
}

TEST(menu, esc_leaves_at_once_without_music)
{
    enter_idle_menu();
    music_counter music;
    press({KEY_ESC});
    EXPECT_TRUE(menu_scene.is_done());
    EXPECT_EQ(menu_countdown, 0);
    EXPECT_EQ(music.switches(), 0);
}

TEST(menu, esc_and_space_together_set_both_flags_and_wait_for_the_blink)
{
    enter_idle_menu();
    press({KEY_ESC, KEY_SPACE});
    EXPECT_TRUE(quit_requested);
    EXPECT_TRUE(start_chosen);
    EXPECT_FALSE(menu_scene.is_done());
    // Space started the countdown at 40, so forty updates bring it to 0, and only then is the menu
    // done.
    for (int i = 0; i < 40; ++i)
        press({});
    EXPECT_TRUE(menu_scene.is_done());
}

TEST(menu, space_still_held_when_the_blink_ends_chooses_again)
{
    enter_idle_menu();
    music_counter music;
    // The first update chooses and sets the countdown to 40; the other forty run it down to 0
    // without choosing again, though Space stays held.
    for (int i = 0; i < 41; ++i)
        press({KEY_SPACE});
    EXPECT_EQ(menu_countdown, 0);
    EXPECT_TRUE(menu_scene.is_done());   // the loop would end here at a pass top
    press({KEY_SPACE});                  // but a second update in the same pass
    EXPECT_EQ(menu_countdown, 40);
    EXPECT_EQ(music.switches(), 2);
}

// True when the selected entry's white fill shows at (112, 421).
bool selected_entry_shown()
{
    menu_scene.draw();
    return getpixel(back_buffer, 111, 421) == colour_white;
}

// Reads the back buffer without drawing, so selected_entry_shown() must be called first to draw
// the current state.
bool title_shown()
{
    return count_colour(back_buffer, 640, 10, 60, 8, colour_white) > 0;
}

TEST(menu, chosen_entry_blinks_then_the_screen_empties)
{
    enter_idle_menu();
    EXPECT_TRUE(selected_entry_shown());
    press({KEY_SPACE});
    for (int countdown = 40; countdown >= 0; --countdown) {
        ASSERT_EQ(menu_countdown, countdown);
        // From 40 down to 10 the entry shows on even counts while the title stays. From 9 to 1
        // both are gone, and at 0 both are back.
        bool blank = countdown >= 1 && countdown <= 9;
        bool shown = !blank && countdown % 2 == 0;
        EXPECT_EQ(selected_entry_shown(), shown) << countdown;
        EXPECT_EQ(title_shown(), !blank) << countdown;
        if (countdown > 0)
            press({});
    }
}

TEST(menu, returning_selects_start_again)
{
    enter_idle_menu();
    press({KEY_DOWN});
    EXPECT_EQ(menu_selection, 1);
    menu_scene.enter();
    EXPECT_EQ(menu_selection, 0);
}

} // namespace
