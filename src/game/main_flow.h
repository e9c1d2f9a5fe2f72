// The main flow: start-up, splash, then menu, run and ending, over and over.
#pragma once

// Runs the whole game; returns the process's exit status. `low_power`
// draws only after updates and sleeps between ticks.
int run_game(bool low_power = false);
