/*
 * Stores the shared flags; callers must refresh esc_latch after each esc_pressed test.
 */
#include "shell/flags.h"

#include "shell/input.h"

bool quit_requested = false;
bool scene_finished = false;
bool start_chosen = false;
bool esc_latch = false;

bool esc_pressed()
{
    return input.esc && !esc_latch;
}
