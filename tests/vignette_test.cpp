// The ending vignettes: letterbox, keyframe lookup, boundaries, Esc.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "platform/headless/headless.h"
#include "shell/flags.h"
#include "shell/resources.h"
#include "shell/scene.h"
#include "test_support.h"
#include "vignettes/vignette_scene.h"
#include "vignettes/vignette_script.h"

namespace {

// The body of a fixture cell drawn at (x, y) covers (x+3..x+7, y+2..y+11);
// its top row tells a figure 3 pixels higher or lower apart.
bool cell_drawn_at(int sheet_x, int x, int y)
{
    // Two pixels in the body's middle column fix the height. For y = 280 the body starts at row
    // 282: a figure at 277 also colours row 281 and fails the second test, and one at 283 leaves
    // row 282 uncoloured and fails the first.
    return getpixel(back_buffer, x + 5, y + 2) == vignette_cell_colour(sheet_x / 11) &&
           getpixel(back_buffer, x + 5, y + 1) != vignette_cell_colour(sheet_x / 11);
}

// The searched band, rows 250 to 257, lies below the upper black bar, which ends at row 200, and
// above the highest figure tested here, whose body starts at row 279. Black found there is
// therefore caption text.
bool caption_drawn()
{
    return count_colour(back_buffer, 250, 250, 300, 8, colour_black) > 0;
}

bool strip_is_empty()
{
    // Rows 201 to 399 are the 199 rows between the two black bars; a single pixel of another
    // colour makes the count fall short.
    return count_colour(back_buffer, 0, 201, 800, 199, colour_background) == 800 * 199;
}

// Clears first, so that figures of an earlier frame can't satisfy a check on this one. The result
// of draw_vignette_frame is dropped here; a test that needs it calls that function itself.
void frame_at(int script, int tick)
{
    clear_to_color(back_buffer, colour_background);
    draw_vignette_frame(vignette_scripts[script], tick);
}

TEST(vignette, every_script_draws_from_tick_0_and_ends_at_its_finishing_tick)
{
    headless_setup();
    // Indexed by script number, which is also the number of items the ending is for.
    const int finishing[5] = {1740, 2340, 2900, 2480, 3160};
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        const vignette_script &s = vignette_scripts[n];
        EXPECT_EQ(s.finishing_tick, finishing[n]);
        frame_at(n, 0);
        EXPECT_TRUE(cell_drawn_at(132, 250, 280)) << "the hero enters at x 250";
        clear_to_color(back_buffer, colour_background);
        EXPECT_FALSE(draw_vignette_frame(s, finishing[n] - 1));
        EXPECT_FALSE(strip_is_empty());
        // The finishing tick is the first one reported as finished, and ticks far past it must
        // behave the same: nothing is drawn over the freshly cleared strip.
        for (int tick : {finishing[n], finishing[n] + 1, 100000}) {
            clear_to_color(back_buffer, colour_background);
            EXPECT_TRUE(draw_vignette_frame(s, tick));
            EXPECT_TRUE(strip_is_empty());
        }
    }
}

// sheet_x is the cell's pixel offset in the sheet, a multiple of 11, so the hero's 132 is cell 12.
// Position and caption are checked apart, because a keyframe may change one without the other.
struct boundary_case {
    int script, tick;
    int sheet_x, x, y;   // a figure that must show
    bool caption;
};

// Many rows come in pairs on either side of a change. In script 0 the hero stands at 420 on tick
// 599, then at 440 with a caption on tick 600; the caption holds through 659 and is gone at 660. A
// keyframe thus counts from its own tick until the one before the next. Two rows with the same
// tick check two figures of one frame.
TEST(vignette, boundary_ticks_show_their_keyframes)
{
    headless_setup();
    const boundary_case cases[] = {
        {0, 599, 132, 420, 280, false}, {0, 600, 132, 440, 280, true},
        {0, 659, 132, 440, 280, true},  {0, 660, 132, 440, 280, false},
        {0, 1739, 132, 780, 280, false},
        {1, 359, 0, 347, 280, false},   {1, 360, 0, 347, 280, true},
        {1, 899, 77, 320, 282, false},  {1, 899, 143, 330, 277, false},
        {1, 900, 132, 340, 280, false}, {1, 1440, 132, 520, 280, true},
        {2, 999, 0, 330, 280, true},  {2, 1000, 154, 330, 280, false},
        {2, 1100, 0, 330, 277, false},  {2, 1120, 0, 330, 280, false},
        {2, 1179, 154, 330, 282, false}, {2, 1180, 165, 330, 282, false},
        {2, 1459, 132, 320, 280, false}, {2, 1460, 132, 340, 280, false},
        {3, 780, 176, 310, 282, false}, {3, 1500, 44, 315, 280, false},
        {3, 1520, 55, 315, 280, false}, {3, 1600, 66, 323, 282, false},
        {3, 1820, 11, 315, 280, true},  {3, 1980, 22, 397, 277, false},
        {4, 720, 132, 320, 280, true},  {4, 1080, 22, 327, 280, false},
        {4, 1419, 132, 320, 280, false}, {4, 1420, 88, 320, 282, false},
        {4, 1480, 132, 320, 282, false}, {4, 1500, 88, 320, 282, false},
        {4, 2040, 22, 327, 280, false}, {4, 3159, 121, 320, 282, false},
    };
    for (const boundary_case &c : cases) {
        SCOPED_TRACE("script " + std::to_string(c.script) + " tick " + std::to_string(c.tick));
        frame_at(c.script, c.tick);
        EXPECT_TRUE(cell_drawn_at(c.sheet_x, c.x, c.y)) << "cell " << c.sheet_x;
        EXPECT_EQ(caption_drawn(), c.caption);
    }
}

TEST(vignette, later_figures_cover_earlier_ones)
{
    headless_setup();
    // Ticks 720-779 of the one-item ending: cell 0 at 325 is drawn after the
    // hero at 320, where they overlap.
    frame_at(1, 720);
    EXPECT_EQ(getpixel(back_buffer, 325 + 3, 285), vignette_cell_colour(0));
    // From tick 900 cell 0 is drawn first again.
    frame_at(1, 900);
    EXPECT_TRUE(cell_drawn_at(0, 357, 280));
    // Three items, tick 1600: cell 66 at 323 under cell 77 at 320 (drawn later).
    frame_at(3, 1600);
    // Column 326 belongs to both bodies, 326 to 330 for cell 66 and 323 to 327 for cell 77, so its
    // colour tells which was drawn last.
    EXPECT_EQ(getpixel(back_buffer, 323 + 3, 284), vignette_cell_colour(77 / 11));
}

TEST(vignette, letterbox_covers_rows_0_to_200_and_400_to_599)
{
    headless_setup();
    clear_to_color(back_buffer, colour_background);
    draw_letterbox();
    // These are the first and last rows of each bar, read in the last column so that a bar one
    // pixel too narrow fails as well.
    for (int y : {0, 200, 400, 599})
        EXPECT_EQ(getpixel(back_buffer, 799, y), colour_black) << y;
    for (int y : {201, 399})
        EXPECT_EQ(getpixel(back_buffer, 0, y), colour_background) << y;
}

// Runs a vignette through the real scene loop with a script of input.
std::string run_vignette(int n, const char *script_text, bool quit_before)
{
    headless_setup();
    release_all_input();
    replay_options options;
    std::string error;
    EXPECT_TRUE(parse_replay_script(script_text, options.script, error)) << error;
    // The log is written into this zeroed array. The stream is given one byte less than its size,
    // so the last byte stays zero and the text can be returned as a C string.
    char buffer[1 << 16] = {};
    options.log = fmemopen(buffer, sizeof buffer - 1, "w");
    replay_begin(options);
    // Set only after release_all_input, which clears this flag.
    quit_requested = quit_before;
    scene_run(vignette_scenes[n]);
    // Must come before buffer is read, since log text still held by the stream reaches the array
    // only when it is flushed or closed.
    replay_close_outputs();
    return buffer;
}

TEST(vignette, plays_to_its_end_with_the_vignette_track_and_shows_an_empty_strip)
{
    std::string log = run_vignette(0, "", false);
    EXPECT_EQ(log, "0 scene vignette0\n0 music 3\n");
    EXPECT_EQ(vignette_tick, 1740);
    // scene_finished without quit_requested tells an ending that ran out from one that was cut
    // short.
    EXPECT_TRUE(scene_finished);
    EXPECT_FALSE(quit_requested);
    EXPECT_TRUE(strip_is_empty());
}

TEST(vignette, esc_held_into_it_ends_it_on_the_first_update)
{
    std::string log = run_vignette(2, "0 ESC\n", false);
    EXPECT_TRUE(quit_requested);
    // One update is counted before the scene ends, unlike a vignette entered while quitting, which
    // stays at tick 0.
    EXPECT_EQ(vignette_tick, 1);
}

TEST(vignette, pass_running_past_a_keyframe_skips_it)
{
    // 60 updates a pass up to tick 540, then 120: the frame after 540 shows
    // tick 660, so the "loser" keyframe (600 to 659) is never on screen.
    char dir[] = "/tmp/vexhold-frames-XXXXXX";
    // mkdtemp replaces the X's in dir itself, so dir has to be a writable array and holds the real
    // folder name from here on.
    ASSERT_NE(mkdtemp(dir), nullptr);
    headless_setup();
    release_all_input();
    replay_options options;
    std::string error;
    ASSERT_TRUE(parse_replay_script("0 ticks 60\n9 ticks 120\n541 snap\n", options.script, error));
    options.frames_dir = dir;
    replay_begin(options);
    quit_requested = false;
    scene_run(vignette_scenes[0]);
    std::string path = std::string(dir) + "/541.bmp";
    BITMAP *shown = load_bitmap(path.c_str(), nullptr);
    ASSERT_NE(shown, nullptr);
    // cell_drawn_at and caption_drawn look only at back_buffer, so the saved picture is copied
    // there to be judged.
    blit(shown, back_buffer, 0, 0, 0, 0, 800, 600);
    destroy_bitmap(shown);
    std::remove(path.c_str());
    // rmdir removes only an empty folder, so the picture has to be deleted first.
    rmdir(dir);
    EXPECT_TRUE(cell_drawn_at(132, 440, 280));
    // The hero stands at 440 from tick 600 as well as at 660, so it is the missing caption that
    // shows the skipped keyframe.
    EXPECT_FALSE(caption_drawn());
}

TEST(vignette, entered_while_quitting_ends_without_an_update_or_a_frame)
{
    headless_setup();
    // A mark in the middle of the strip that any frame shown would paint over. The screen must
    // exist by now, and the second headless_setup, inside run_vignette, returns at once and leaves
    // the mark alone.
    clear_to_color(screen, makecol(9, 9, 9));
    std::string log = run_vignette(4, "", true);
    EXPECT_EQ(log, "0 scene vignette4\n0 music 3\n");
    EXPECT_EQ(vignette_tick, 0);
    EXPECT_EQ(rgb_at(screen, 400, 300), "9,9,9");
    EXPECT_TRUE(quit_requested) << "left as it was found";
}

} // namespace
