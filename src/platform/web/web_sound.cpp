// The web platform's digital sound driver: Allegro's own software mixer,
// whose output the page pulls into Web Audio a block at a time. DUMB's
// Allegro glue streams into it exactly as into a sound card's driver.
#include <cstdint>
#include <vector>

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <emscripten.h>

#include "platform/mixer_driver.h"
#include "platform/web/web_platform.h"

namespace {

// The game plays its modules at 11000 Hz; the page's audio context runs at
// that rate too and the browser resamples to the device.
const int mix_rate = 11000;
// Frames per pull, as many as the page's audio node asks for at once
// (web/vexhold-page.js).
const int mix_frames = 1024;

const int web_digi_id = AL_ID('W', 'E', 'B', 'A');

std::vector<std::int16_t> mixed;   // interleaved stereo, signed

// Refills the game's streams (its music) before each block.
void (*refill_streams)() = nullptr;

int web_init(int input, int voices);
void web_exit(int input);
int web_buffer_size();

DIGI_DRIVER web_digi_driver =
    mixer_driver(web_digi_id, "Web Audio", web_init, web_exit, web_buffer_size);

int web_init(int input, int voices)
{
    if (input)
        return -1;
    _sound_bits = 16;
    _sound_stereo = TRUE;
    _sound_freq = mix_rate;
    mixed.assign(mix_frames * 2, 0);
    web_digi_driver.voices = voices;
    // The mixer counts a buffer in samples, both channels together.
    if (_mixer_init(mix_frames * 2, mix_rate, TRUE, TRUE, &web_digi_driver.voices) != 0)
        return -1;
    return 0;
}

void web_exit(int input)
{
    if (!input)
        _mixer_exit();
}

int web_buffer_size()
{
    return mix_frames;
}


// The page runs the game on one thread: the mixer's lock has nothing to
// guard against, but a library built with threads asks for one.
int the_only_lock;
void *create_lock()
{
    return &the_only_lock;
}
void leave_lock(void *) {}

_DRIVER_INFO web_digi_drivers[] = {{web_digi_id, &web_digi_driver, TRUE}, {0, nullptr, 0}};
_DRIVER_INFO *list_web_digi_drivers()
{
    return web_digi_drivers;
}

} // namespace

int web_install_sound()
{
    // The library's driverless system lists no sound drivers; the web build
    // has exactly one, this one.
    system_driver->digi_drivers = list_web_digi_drivers;
    if (!system_driver->create_mutex) {
        system_driver->create_mutex = create_lock;
        system_driver->destroy_mutex = leave_lock;
        system_driver->lock_mutex = leave_lock;
        system_driver->unlock_mutex = leave_lock;
    }
    return install_sound(web_digi_id, MIDI_NONE, nullptr);
}

void web_sound_refill_with(void (*refill)())
{
    refill_streams = refill;
}

// The page's audio node asks for the next block: the mixer moves every
// voice on by mix_frames. The streams are refilled first, as the game's
// loop does once a frame: the audio side asks at its own pace, many blocks
// between two frames of a slow page, and a stream moved on by more than
// half its buffer unrefilled would play old sound again. Returns the
// block, interleaved signed 16-bit stereo.
extern "C" EMSCRIPTEN_KEEPALIVE const std::int16_t *web_audio_mix()
{
    if (!digi_driver || digi_driver->id != web_digi_id)
        return nullptr;
    if (refill_streams)
        refill_streams();
    _mix_some_samples(reinterpret_cast<std::uintptr_t>(mixed.data()), 0, TRUE);
    return mixed.data();
}
