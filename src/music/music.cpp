// Music: the modules are loaded once; every change restarts from the top.
#include "music/music.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <allegro.h>

#include "music/module_check.h"
#include "platform/file_bytes.h"
#include "platform/platform.h"

DUH *music_tracks[4] = {nullptr, nullptr, nullptr, nullptr};
AL_DUH_PLAYER *music_player = nullptr;
int ambient_index = 0;

namespace {

const char *const track_paths[4] = {"xm/c1.xm", "xm/c2.xm", "xm/c3.xm", "xm/d.xm"};
const int vignette_track = 3;

// Without a sound driver there is nothing to stream into.
bool sound_ready = false;

// DUMB reads a module through a DUMBFILE; this one reads the bytes the
// structure check already holds, instead of the file again two bytes at a time.
struct memory_file {
    const std::vector<unsigned char> *bytes;
    std::size_t at;
};

std::size_t bytes_left(const memory_file &m)
{
    return m.bytes->size() - m.at;
}

int memory_skip(void *f, long n)
{
    auto &m = *static_cast<memory_file *>(f);
    if (n < 0 || static_cast<std::size_t>(n) > bytes_left(m))
        return -1;
    m.at += static_cast<std::size_t>(n);
    return 0;
}

int memory_getc(void *f)
{
    auto &m = *static_cast<memory_file *>(f);
    return bytes_left(m) > 0 ? (*m.bytes)[m.at++] : -1;
}

long memory_getnc(char *into, long n, void *f)
{
    auto &m = *static_cast<memory_file *>(f);
    std::size_t count = n < 0 ? 0 : std::min(static_cast<std::size_t>(n), bytes_left(m));
    if (count)
        std::memcpy(into, m.bytes->data() + m.at, count);
    m.at += count;
    return static_cast<long>(count);
}

void memory_close(void *) {}

DUMBFILE_SYSTEM memory_files = {nullptr, memory_skip, memory_getc, memory_getnc, memory_close};

// The module at `path`, or null when it cannot be read or fails the check.
DUH *load_module(const char *path)
{
    std::vector<unsigned char> bytes;
    if (!read_file_bytes(path, bytes) || !module_bytes_are_sound(bytes.data(), bytes.size()))
        return nullptr;
    memory_file m{&bytes, 0};
    DUMBFILE *f = dumbfile_open_ex(&m, &memory_files);
    if (!f)
        return nullptr;
    DUH *duh = dumb_read_xm_quick(f);
    dumbfile_close(f);
    return duh;
}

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
        music_tracks[i] = load_module(track_paths[i]);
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
    int r = platform_random();
    ambient_index = (ambient_index + 1 + r % 2) % 3;
    play_track(ambient_index);
}

void play_vignette_track()
{
    play_track(vignette_track);
}
