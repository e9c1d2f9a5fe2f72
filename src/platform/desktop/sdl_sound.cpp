// The desktop's digital sound driver: Allegro's own software mixer, whose
// output SDL's audio thread pulls into the desktop's sound server (or ALSA)
// a block at a time. DUMB's Allegro glue streams into it exactly as into a
// sound card's driver; the web page's driver is the same shape.
#include "platform/platform.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include <SDL.h>
#include <allegro.h>
#include <allegro/internal/aintern.h>

#include "platform/desktop/desktop_system.h"
#include "platform/mixer_driver.h"
#include "platform/desktop/sdl_platform.h"
#include "platform/desktop/sound_pace.h"

namespace {

// The game plays its modules at 11000 Hz; SDL or the sound server
// resamples to the device.
const int mix_rate = 11000;
// Frames per block: 46 ms, enough that a busy machine never starves the
// device, well inside DUMB's 4096-frame stream.
const int mix_frames = 512;

const int sdl_digi_id = AL_ID('S', 'D', 'L', '2');

SDL_AudioDeviceID device = 0;
std::vector<std::uint16_t> mixed;   // interleaved stereo, signed once mixed
std::size_t mixed_used = 0;         // bytes of `mixed` already handed to SDL

int sdl_init(int input, int voices);
void sdl_exit(int input);
int sdl_buffer_size();

DIGI_DRIVER sdl_digi_driver =
    mixer_driver(sdl_digi_id, "SDL audio", sdl_init, sdl_exit, sdl_buffer_size);

// Paced against the clock (sound_pace.h). The wait is on a condition that
// closing the device ends: the audio thread waits holding SDL's lock on the
// device, which closing it takes, and a device that takes samples faster
// than real time leaves that lock free for only a moment a block.
sound_pace pace;
std::mutex pace_lock;
std::condition_variable pace_wake;
bool closing = false;   // under pace_lock

// False, at once, when the device is being closed.
bool keep_pace(int frames)
{
    long long wait_ns = sound_pace_wait_ns(pace, desktop_steady_ns(), frames, mix_rate);
    std::unique_lock<std::mutex> hold(pace_lock);
    if (wait_ns > 0)
        pace_wake.wait_for(hold, std::chrono::nanoseconds(wait_ns), [] { return closing; });
    return !closing;
}

// On SDL's audio thread: the mixer moves every voice on a block at a time,
// which is what lets the main thread's al_poll_duh refill DUMB's stream.
void fill_device(void *, Uint8 *out, int length)
{
    if (!keep_pace(length / 4)) {
        std::memset(out, 0, std::size_t(length));   // signed silence
        return;
    }
    while (length > 0) {
        std::size_t block = mixed.size() * sizeof mixed[0];
        if (mixed_used == block) {
            _mix_some_samples(reinterpret_cast<std::uintptr_t>(mixed.data()), 0, FALSE);
            // Allegro mixes unsigned; the device is asked for signed samples.
            for (std::uint16_t &sample : mixed)
                sample ^= 0x8000;
            // The player's volume; at 100 % the samples are left as mixed.
            int volume = sdl_music_percent();
            if (volume != 100)
                for (std::uint16_t &sample : mixed)
                    sample = std::uint16_t(std::int16_t(sample) * volume / 100);
            mixed_used = 0;
        }
        std::size_t n = std::min<std::size_t>(block - mixed_used, std::size_t(length));
        std::memcpy(out, reinterpret_cast<const Uint8 *>(mixed.data()) + mixed_used, n);
        mixed_used += n;
        out += n;
        length -= int(n);
    }
}

int sdl_init(int input, int voices)
{
    if (input)
        return -1;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, SDL_GetError());
        return -1;
    }
    SDL_AudioSpec wanted{}, got{};
    wanted.freq = mix_rate;
    // Signed, not the mixer's unsigned: SDL's own silence (while paused,
    // before the first block) is a byte value, which for unsigned 16-bit
    // samples is a step away from the centre, a click at start.
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = mix_frames;
    wanted.callback = fill_device;
    // SDL converts to whatever the device takes.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (device == 0) {
        ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return -1;
    }
    _sound_bits = 16;
    _sound_stereo = TRUE;
    _sound_freq = mix_rate;
    mixed.assign(mix_frames * 2, 0);
    mixed_used = mixed.size() * sizeof mixed[0];
    sdl_digi_driver.voices = voices;
    // The mixer counts a buffer in samples, both channels together.
    if (_mixer_init(mix_frames * 2, mix_rate, TRUE, TRUE, &sdl_digi_driver.voices) != 0) {
        SDL_CloseAudioDevice(device);
        device = 0;
        return -1;
    }
    pace = sound_pace{};
    closing = false;
    SDL_PauseAudioDevice(device, 0);
    return 0;
}

void sdl_exit(int input)
{
    if (input)
        return;
    {
        std::lock_guard<std::mutex> hold(pace_lock);
        closing = true;
    }
    pace_wake.notify_all();
    if (device)
        SDL_CloseAudioDevice(device);
    device = 0;
    _mixer_exit();
}

int sdl_buffer_size()
{
    return mix_frames;
}


// The mixer locks its voices against the audio thread with the system
// driver's mutexes, which the library without a system driver lacks.
void *create_lock()
{
    return new std::recursive_mutex;
}
void destroy_lock(void *lock)
{
    delete static_cast<std::recursive_mutex *>(lock);
}
void take_lock(void *lock)
{
    static_cast<std::recursive_mutex *>(lock)->lock();
}
void give_lock(void *lock)
{
    static_cast<std::recursive_mutex *>(lock)->unlock();
}

_DRIVER_INFO sdl_digi_drivers[] = {{sdl_digi_id, &sdl_digi_driver, TRUE}, {0, nullptr, 0}};
_DRIVER_INFO *list_sdl_digi_drivers()
{
    return sdl_digi_drivers;
}

} // namespace

int platform_install_sound()
{
    // The library's driverless system lists no sound drivers; the desktop
    // has exactly one, this one.
    system_driver->digi_drivers = list_sdl_digi_drivers;
    if (!system_driver->create_mutex) {
        system_driver->create_mutex = create_lock;
        system_driver->destroy_mutex = destroy_lock;
        system_driver->lock_mutex = take_lock;
        system_driver->unlock_mutex = give_lock;
    }
    return install_sound(sdl_digi_id, MIDI_NONE, nullptr);
}
