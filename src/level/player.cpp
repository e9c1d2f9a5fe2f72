// Player movement: whole pixels, one per axis per tick, no velocities.
#include "level/player.h"

#include "level/level_build.h"
#include "level/play_scene.h"
#include "music/music.h"
#include "shell/input.h"

player_record player{};
bool jump_latch = false;
std::int32_t hazard_countdown = 0;
bool head_bump = false;
std::int32_t walk_ticks = 0;

namespace {

const std::int32_t full_rise = 35;      // ticks of a rise once Space is let go
const std::int32_t hold_window = 24;    // holding past this adds the extra rise
const std::int32_t extra_rise = 10;
const std::int32_t death_delay = 60;    // one second after falling into spikes
const std::int32_t walk_cycle = 5;      // ticks per walking frame

// The grid value at a pixel; anything below or beside the level is free.
template <typename T>
T cell_at(const level_grid<T> &grid, std::int32_t px, std::int32_t py)
{
    if (px < 0 || py < 0 || px / tile_size >= level_columns || py / tile_size >= level_rows)
        return T{0};
    return grid[py / tile_size][px / tile_size];
}

bool solid(std::int32_t px, std::int32_t py)
{
    return cell_at(collision_grid, px, py) == cell_solid;
}

// The sprite lies wholly inside one row and that row holds spikes under it.
bool fell_into_hazard(const player_record &p)
{
    if (p.y <= 0 || (p.y - 3) % tile_size != 0)
        return false;
    std::int32_t row_y = p.y - 3;
    return cell_at(hazard_grid, p.x + 1, row_y) || cell_at(hazard_grid, p.x + 3, row_y);
}

} // namespace

void player_reset(player_record &p)
{
    p.x = start_x;
    p.y = start_y;
    jump_latch = false;
    hazard_countdown = 0;
}

bool player_on_ground(const player_record &p)
{
    std::int32_t feet = p.y + 8;
    if (p.y <= 0 || feet % tile_size != 0 || feet > 599)
        return false;
    return cell_at(collision_grid, p.x + 1, feet) != cell_free ||
           cell_at(collision_grid, p.x + 3, feet) != cell_free;
}

bool player_update(player_record &p)
{
    if (hazard_countdown > 0)
        return --hazard_countdown == 0;

    bool walking = false;
    if (input.left) {
        walking = true;
        p.facing = true;
        p.x -= 1;
    } else if (input.right) {
        walking = true;
        p.facing = false;
        p.x += 1;
    }

    bool space = input.space;
    if (!jump_latch && space && player_on_ground(p)) {
        p.jump_timer = full_rise;
        shuffle_ambient();
        p.jump_released = false;
    }

    if (head_bump)
        p.jump_timer = 0;
    head_bump = false;

    if (p.jump_timer > 0) {
        walking = false;
        p.jump_timer -= 1;
        if (!p.jump_released) {
            if (space && p.jump_timer <= hold_window) {
                p.jump_released = true;
                p.jump_timer += extra_rise;
            } else if (!space) {
                // Letting go early still rises a full 35 more ticks; kept, it
                // is how the jump has always felt.
                p.jump_released = true;
                p.jump_timer = full_rise;
            }
        }
        p.y -= 1;
    } else if (!player_on_ground(p)) {
        walking = false;
        p.y += 1;
        if (fell_into_hazard(p))
            hazard_countdown = death_delay;
    }

    jump_latch = input.space;

    bool collided = player_collide(p.x, p.y);
    pick_up_items(p.x, p.y);
    if (collided) {
        p.frame = 0;
    } else if (walking) {
        walk_ticks = (walk_ticks + 1) % walk_cycle;
        if (walk_ticks == 0)
            p.frame = p.frame % 7 + 1;
    }
    if (p.jump_timer > 0)
        p.frame = 4;
    return false;
}

bool player_collide(std::int32_t &x, std::int32_t &y)
{
    bool collided = false;
    if (y < 0) {
        y = 0;
        collided = true;
    } else if (y + 8 > 600) {
        y = max_y;
        collided = true;
    }
    if (x < 0) {
        x = 0;
        collided = true;
    } else if (x + 12 > 800) {
        // 788, not 795: the figure never reaches the last few columns.
        x = max_x;
        collided = true;
    }

    std::int32_t saved_x = x;
    bool pushed = false;
    if (solid(x, y) || solid(x, y + 6)) {
        x = x / tile_size * tile_size + tile_size;
        pushed = true;
        collided = true;
    }
    if (solid(x + 4, y) || solid(x + 4, y + 6)) {
        if (pushed) {
            x = saved_x;
        } else {
            x = x / tile_size * tile_size + 8;
            collided = true;
        }
    }
    if (solid(x, y) || solid(x + 4, y)) {
        head_bump = true;
        y = y / tile_size * tile_size + tile_size;
        x = saved_x;
        collided = true;
    }
    return collided;
}
