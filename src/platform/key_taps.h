// Taps shorter than an update. The keyboard's thread notes every press; the
// next update counts a noted key as down even when it is up again by then,
// so a key that went down and up between two updates still acts once.
#pragma once

// Slots: Allegro's scancodes (below 128), then the left mouse button.
const int tap_slot_mouse = 128;

// A press of `slot`, from the input thread.
void tap_note_press(int slot);

// Whether `slot` counts as down for this update: held now, or pressed since
// the last time it was taken. Clears the noted press.
bool tap_take(int slot, bool held_now);

// Forgets every noted press.
void tap_clear_all();
