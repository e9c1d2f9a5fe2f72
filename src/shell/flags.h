// The flags through which scenes tell the main flow what happened.
#pragma once

extern bool quit_requested;   // leave the scene (after the menu: the game)
extern bool scene_finished;   // the scene reached its natural end
extern bool start_chosen;     // Start was chosen in the title menu
extern bool esc_latch;        // Esc was down at the previous Esc test

// A fresh Esc press: down now and not down at the previous test.
bool esc_pressed();
