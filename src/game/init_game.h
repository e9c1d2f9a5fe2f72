// Start-up: the library, sound and music, input, timer, screen, then the
// resources and the pre-rendered level.
#pragma once

// Ends the process with a message and status 1 when something the game
// cannot run without is missing.
void init_game();
