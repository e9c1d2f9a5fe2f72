// The player: a 5x8 figure that moves one pixel per tick against the grids.
#pragma once

#include <cstdint>

struct player_record {
    std::int32_t x;            // sprite's top-left corner, 0 to 788
    std::int32_t y;            // 0 to 592
    std::int32_t jump_timer;   // ticks of rise left
    std::int32_t frame;        // 0 standing or blocked, 1 to 7 walking, 4 rising
    bool jump_released;        // the rise can no longer be lengthened
    bool facing;               // 0 right, 1 left
};

extern player_record player;
extern bool jump_latch;              // Space was down at the end of the last update
extern std::int32_t hazard_countdown; // ticks until a run that hit a hazard ends
extern bool head_bump;               // the head met rock; ends the rise next tick
extern std::int32_t walk_ticks;      // walking ticks since the frame last advanced

constexpr std::int32_t start_x = 82, start_y = 577;
constexpr std::int32_t max_x = 788, max_y = 592;

// Puts the player at the start for a new run; everything else carries over.
void player_reset(player_record &p);

// One tick of walking, jumping, falling and dying. True on the tick the
// death countdown runs out.
bool player_update(player_record &p);

// True when the feet stand on a platform or rock.
bool player_on_ground(const player_record &p);

// Clamps to the screen and pushes out of rock. True when it clamped or
// pushed (the walking frame then resets).
bool player_collide(std::int32_t &x, std::int32_t &y);
