// bare-allegro [--input-and-sound [--idle SECONDS]]: library start, 32-bit
// 800x600 mode, one cleared frame shown. The floor any Allegro game's
// start-up and memory stand on; with --input-and-sound it first installs
// what the game does (sound, keyboard, mouse, timer and a 60 Hz callback),
// the way a plain Allegro program would, and with --idle it then sleeps,
// drawing nothing: the floor of an Allegro program's CPU. Prints
// "first_frame_ns N" (CLOCK_MONOTONIC) and "vmhwm_kb N" on standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include <allegro.h>

#include "bench_util.h"

namespace {

volatile int ticks = 0;
void count_tick()
{
    ticks = ticks + 1;
}

} // namespace

int main(int argc, char **argv)
{
    bool input_and_sound = argc > 1 && !std::strcmp(argv[1], "--input-and-sound");
    int idle_s = argc > 3 && !std::strcmp(argv[2], "--idle") ? std::atoi(argv[3]) : 0;
    if (allegro_init() != 0)
        return 1;
    if (input_and_sound) {
        install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
        install_keyboard();
        install_mouse();
        install_timer();
        install_int_ex(count_tick, BPS_TO_TIMER(60));
    }
    set_color_depth(32);
    if (!set_game_mode()) {
        std::fprintf(stderr, "bare-allegro: no 800x600 mode: %s\n", allegro_error);
        return 1;
    }
    BITMAP *frame = create_bitmap(800, 600);
    clear_to_color(frame, makecol(177, 228, 139));
    blit(frame, screen, 0, 0, 0, 0, 800, 600);
    std::int64_t shown = monotonic_ns();
    std::fprintf(stderr, "first_frame_ns %lld\nvmhwm_kb %ld\ndriver %s\n",
                 static_cast<long long>(shown), proc_status_kb("VmHWM"), gfx_driver->name);
    std::fflush(stderr);
    sleep(static_cast<unsigned>(idle_s));
    destroy_bitmap(frame);
    return 0;
}
END_OF_MAIN()
