// Pixel edges from both sides: the last pixel that holds and the first that
// does not, for the screen's limits and for the ends of a ledge.
#include <gtest/gtest.h>

#include "level/play_scene.h"
#include "level/player.h"
#include "platform/input_read.h"
#include "shell/input.h"
#include "test_support.h"

namespace {

TEST(player_edges, screen_limits_hold_exactly_at_the_limit_and_push_one_past)
{
    const struct {
        const char *what;
        int x, y, want_x, want_y;
        bool want_collided;
    } cases[] = {
        {"at the left edge", 0, 100, 0, 100, false},
        {"one past the left edge", -1, 100, 0, 100, true},
        {"at the right limit", max_x, 100, max_x, 100, false},
        {"one past the right limit", max_x + 1, 100, max_x, 100, true},
        {"at the top", 100, 0, 100, 0, false},
        {"one above the top", 100, -1, 100, 0, true},
        {"at the bottom", 100, max_y, 100, max_y, false},
        {"one below the bottom", 100, max_y + 1, 100, max_y, true},
    };
    headless_setup();
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        std::int32_t x = k.x, y = k.y;
        EXPECT_EQ(player_collide(x, y), k.want_collided);
        EXPECT_EQ(x, k.want_x);
        EXPECT_EQ(y, k.want_y);
    }
}

// Row 9 holds a ledge over columns 0 to 15 and a one-cell ledge at column
// 18 (pixels 234 to 246); the feet test the columns x + 1 and x + 3.
TEST(player_edges, ledge_ends_hold_the_last_pixel_from_either_side)
{
    const struct {
        int x;
        bool on_ground;
    } cases[] = {
        {206, true}, {207, false},   // the long ledge's right end
        {230, false}, {231, true},   // the small ledge from the left: x + 3 on it
        {245, true}, {246, false},   // and from the right: x + 1 on it
    };
    headless_setup();
    for (const auto &k : cases) {
        player_record p{};
        p.x = k.x;
        p.y = 109;   // feet on row 9
        EXPECT_EQ(player_on_ground(p), k.on_ground) << "x " << k.x;
    }
}

// Walking off the small ledge, left and right: the fall starts on the tick
// the feet leave it, one pixel down.
TEST(player_edges, walking_off_a_ledge_falls_at_its_first_free_pixel_either_way)
{
    const struct {
        int scancode, first_free_x;
    } ways[] = {{KEY_LEFT, 230}, {KEY_RIGHT, 246}};
    for (const auto &w : ways) {
        headless_setup();
        release_all_input();
        player = player_record{};
        jump_latch = head_bump = false;
        hazard_countdown = 0;
        for (bool &t : item_taken)
            t = true;
        player.x = 238;
        player.y = 109;
        key[w.scancode] = true;
        read_allegro_input(input);
        int ticks = 0;
        while (player.y == 109 && ticks++ < 20)
            player_update(player);
        EXPECT_EQ(player.x, w.first_free_x) << "key " << w.scancode;
        EXPECT_EQ(player.y, 110);
        key[w.scancode] = false;
    }
}

} // namespace
