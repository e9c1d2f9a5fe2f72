// One run: the trace on standard output, Esc, the player, items and the exit.
#include "level/play_scene.h"

#include <cstdio>

#include <allegro.h>

#include "level/level_map.h"
#include "level/player.h"
#include "music/music.h"
#include "platform/platform.h"
#include "shell/flags.h"
#include "shell/input.h"
#include "shell/resources.h"

// Runs one playthrough: enter resets the run's state, update advances one tick, and draw builds
// the frame in back_buffer. Items are taken inside player_update, which calls pick_up_items after
// moving the player, so the counter is current before the exit is tested. Either quit_requested or
// scene_finished ends the run.
const cell_position item_cells[4] = {{54, 35}, {54, 27}, {1, 16}, {3, 8}};
bool item_taken[4] = {false, false, false, false};
std::int32_t items_collected = 0;
char counter_text[8] = "0/4";
const cell_position exit_cell = {55, 8};

namespace {

void update_counter_text()
{
    std::snprintf(counter_text, sizeof counter_text, "%d/4", static_cast<int>(items_collected));
}

void enter()
{
    items_collected = 0;
    esc_latch = true;   // an Esc still held from the menu does not end the run
    quit_requested = false;
    scene_finished = false;
    player_reset(player);
    update_counter_text();
    for (bool &taken : item_taken)
        taken = false;
}

bool is_done()
{
    return quit_requested || scene_finished;
}

void update()
{
    // Shows the flag from before this tick: a fresh press traces quitting0, escpressed0, quitting.
    platform_trace(quit_requested ? "quitting1" : "quitting0");
    if (input.esc) {
        platform_trace(esc_latch ? "escpressed1" : "escpressed0");
        // The latch is only cleared here, never set: further ticks of the
        // same pass repeat the press in the trace.
        if (!esc_latch) {
            platform_trace("quitting");
            quit_requested = true;
        }
    } else {
        esc_latch = false;
    }
    // True once the 60-tick countdown after falling into spikes runs out, so death ends the run
    // like a quit.
    if (player_update(player))
        quit_requested = true;
    // Tests the sprite's top-left corner: x 715 to 727 with y 104 to 116 finishes, whatever the
    // item count.
    if (player.x / tile_size == exit_cell.column && player.y / tile_size == exit_cell.row)
        scene_finished = true;
}

void draw()
{
    blit(level_layer, back_buffer, 0, 0, 0, 0, 800, 600);
    masked_blit(player_sheet, back_buffer, 5 * player.frame, 8 * player.facing, player.x,
                player.y, 5, 8);
    // The offset of 5 centres the 3x3 picture in its 13-pixel cell.
    for (int i = 0; i < 4; ++i)
        if (!item_taken[i])
            blit(item_image, back_buffer, 0, 0, tile_size * item_cells[i].column + 5,
                 tile_size * item_cells[i].row + 5, 3, 3);
    // Comes after the player so spikes and cover tiles hide the figure.
    masked_blit(overlay_layer, back_buffer, 0, 0, 0, 0, 800, 600);
    textout_ex(back_buffer, game_font, counter_text, 5, 5, colour_black, -1);
}

} // namespace

void pick_up_items(std::int32_t x, std::int32_t y)
{
    for (int i = 0; i < 4; ++i) {
        // Without the item_taken test, an item would count again on every tick spent in its cell.
        if (!item_taken[i] && x / tile_size == item_cells[i].column &&
            y / tile_size == item_cells[i].row) {
            items_collected += 1;
            shuffle_ambient();
            update_counter_text();
            item_taken[i] = true;
        }
    }
}

const scene play_scene = {"play", enter, is_done, update, draw};
