/*
 * Fills in an Allegro sound driver table for playback: the voice, volume, frequency and pan
 * entries are Allegro's own mixer functions, so a platform brings just an id, a name and the
 * functions that start, stop and size its output.
 */
#include "platform/mixer_driver.h"

#include <allegro/internal/aintern.h>

namespace {

int output_only(int input)
{
    // A non-zero input asks about recording, which is refused; playback is reported as present.
    return input ? FALSE : TRUE;
}

int no_volume(int)
{
    return 0;
}

} // namespace

DIGI_DRIVER mixer_driver(int id, const char *name, int (*init)(int input, int voices),
                         void (*exit)(int input), int (*buffer_size)())
{
    return DIGI_DRIVER{
        id, empty_string, empty_string, name, 0, 0, MIXER_MAX_SFX, MIXER_DEF_SFX,
        output_only, init, exit, no_volume, nullptr,
        nullptr, nullptr, buffer_size,
        _mixer_init_voice, _mixer_release_voice, _mixer_start_voice, _mixer_stop_voice,
        _mixer_loop_voice,
        _mixer_get_position, _mixer_set_position,
        _mixer_get_volume, _mixer_set_volume, _mixer_ramp_volume, _mixer_stop_volume_ramp,
        _mixer_get_frequency, _mixer_set_frequency, _mixer_sweep_frequency,
        _mixer_stop_frequency_sweep,
        _mixer_get_pan, _mixer_set_pan, _mixer_sweep_pan, _mixer_stop_pan_sweep,
        _mixer_set_echo, _mixer_set_tremolo, _mixer_set_vibrato,
        0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}
