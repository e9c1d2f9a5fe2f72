// Music: the modules are loaded once; every change restarts from the top.
#include "music/music.h"

#include <cstdio>
#include <cstdlib>

#include <allegro.h>

#include "music/module_check.h"
#include "platform/platform.h"

DUH *music_tracks[4] = {nullptr, nullptr, nullptr, nullptr};
AL_DUH_PLAYER *music_player = nullptr;
int ambient_index = 0;

namespace {

const char *const track_paths[4] = {"xm/c1.xm", "xm/c2.xm", "xm/c3.xm", "xm/d.xm"};
const int vignette_track = 3;

// Without a sound driver there is nothing to stream into.
bool sound_ready = false;

} // namespace

void init_music()
{
    sound_ready = platform_install_sound() == 0;
    if (!sound_ready) {
        allegro_message("Error initialising sound system\n%s\n", allegro_error);
        std::fflush(stdout);   // without a message box it went to standard output
    }
    std::atexit(dumb_exit);
    set_mixer_quality(2);
    dumb_register_stdfiles();
    for (int i = 0; i < 4; ++i)
        music_tracks[i] = module_file_is_sound(track_paths[i])
                              ? dumb_load_xm_quick(track_paths[i])
                              : nullptr;
}

void stop_music()
{
    if (music_player) {
        al_stop_duh(music_player);
        music_player = nullptr;
    }
    platform_music_stopped();
}

void play_track(int track)
{
    stop_music();
    platform_track_started(track);
    if (sound_ready)
        music_player = al_start_duh(music_tracks[track], 2, 0, 0.2f, 4096, 11000);
}

void shuffle_ambient()
{
    int r = std::rand();   // never seeded: the same play gives the same tracks
    ambient_index = (ambient_index + 1 + r % 2) % 3;
    play_track(ambient_index);
}

void play_vignette_track()
{
    play_track(vignette_track);
}
