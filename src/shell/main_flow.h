// The main flow: start-up, splash, then menu, run and ending, over and over.
#pragma once

// Runs the whole game; returns the process's exit status.
int run_game();
