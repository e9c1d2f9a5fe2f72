#include "platform/key_taps.h"

#include <atomic>

namespace {

// Written on the input thread, taken on the main thread: lock-free flags.
std::atomic<bool> pressed[tap_slot_mouse + 1];

bool in_range(int slot)
{
    return slot >= 0 && slot <= tap_slot_mouse;
}

} // namespace

void tap_note_press(int slot)
{
    if (in_range(slot))
        pressed[slot].store(true);
}

bool tap_take(int slot, bool held_now)
{
    bool tapped = in_range(slot) && pressed[slot].exchange(false);
    return held_now || tapped;
}

void tap_clear_all()
{
    for (auto &p : pressed)
        p.store(false);
}
