// vexhold-bench [--passes N] [--rounds R]
// Passes per second of the play scene's loop (one update, its real draw, the
// copy to `screen`) against a bare loop of only the copies a frame must make
// (level layer to the back buffer, overlay masked, back buffer to screen),
// in the same 800x600x32 mode, in the same process. The two loops take
// turns in rounds of N passes each, so a busy neighbour on the machine slows
// both alike; the figure is the median over rounds. Then each drawing step alone, for a breakdown.
// Run it from the folder that holds bmp/ and xm/, standard output to
// /dev/null (the play scene traces every update there); figures go to
// standard error.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <allegro.h>

#include "bench_util.h"
#include "play_walk.h"
#include "level/level_build.h"
#include "level/play_scene.h"
#include "level/player.h"
#include "shell/input.h"
#include "shell/resources.h"

namespace {

void play_pass()
{
    play_walk_update();
    play_scene.draw();
    blit(back_buffer, screen, 0, 0, 0, 0, 800, 600);
}

void bare_pass()
{
    blit(level_layer, back_buffer, 0, 0, 0, 0, 800, 600);
    masked_blit(overlay_layer, back_buffer, 0, 0, 0, 0, 800, 600);
    blit(back_buffer, screen, 0, 0, 0, 0, 800, 600);
}

// Passes per second of `pass` over n passes.
double rate(const std::function<void()> &pass, long n)
{
    return n / seconds_for_passes(pass, n);
}

} // namespace

int main(int argc, char **argv)
{
    long passes = 200;
    int rounds = 41;
    if (!read_passes_and_rounds(argc, argv, passes, rounds)) {
        std::fprintf(stderr, "usage: vexhold-bench [--passes N] [--rounds R]\n");
        return 2;
    }

    if (allegro_init() != 0)
        return 1;
    // The keyboard as the game has it; without it Allegro's X11 focus
    // handler trips over the key array this loop writes.
    install_keyboard();
    set_color_depth(32);
    if (!set_game_mode()) {
        std::fprintf(stderr, "vexhold-bench: no 800x600 mode: %s\n", allegro_error);
        return 1;
    }
    load_resources();
    build_level();
    clear_to_color(back_buffer, colour_background);
    play_scene.enter();

    // Warm both loops up (caches, the X server's first images).
    rate(play_pass, passes / 10 + 1);
    rate(bare_pass, passes / 10 + 1);

    std::vector<double> play, bare, slowdown;
    for (int r = 0; r < rounds; ++r) {
        // Alternate which goes first so neither always follows the other.
        double b, p;
        if (r % 2) {
            p = rate(play_pass, passes);
            b = rate(bare_pass, passes);
        } else {
            b = rate(bare_pass, passes);
            p = rate(play_pass, passes);
        }
        bare.push_back(b);
        play.push_back(p);
        slowdown.push_back(b / p);
    }
    std::fprintf(stderr, "driver %s, %ld passes x %d rounds (medians)\n", gfx_driver->name,
                 passes, rounds);
    std::fprintf(stderr, "play_loop_passes_per_s %.1f\n", median(play));
    std::fprintf(stderr, "bare_copies_passes_per_s %.1f\n", median(bare));
    std::fprintf(stderr, "play_loop_slowdown %.3f\n", median(slowdown));

    // Breakdown: microseconds per pass of each step alone.
    struct step {
        const char *name;
        std::function<void()> run;
    };
    const step steps[] = {
        {"update (with its trace line)", [] { play_scene.update(); }},
        {"play draw into back_buffer", [] { play_scene.draw(); }},
        {"  level_layer blit", [] { blit(level_layer, back_buffer, 0, 0, 0, 0, 800, 600); }},
        {"  overlay masked_blit",
         [] { masked_blit(overlay_layer, back_buffer, 0, 0, 0, 0, 800, 600); }},
        {"  player + items + counter",
         [] {
             masked_blit(player_sheet, back_buffer, 0, 0, player.x, player.y, 5, 8);
             for (int i = 0; i < 4; ++i)
                 blit(item_image, back_buffer, 0, 0, tile_size * item_cells[i].column + 5,
                      tile_size * item_cells[i].row + 5, 3, 3);
             textout_ex(back_buffer, game_font, counter_text, 5, 5, colour_black, -1);
         }},
        {"back_buffer to screen", [] { blit(back_buffer, screen, 0, 0, 0, 0, 800, 600); }},
    };
    for (const step &s : steps) {
        std::vector<double> r;
        for (int i = 0; i < 9; ++i)
            r.push_back(rate(s.run, passes));
        std::fprintf(stderr, "step_us %-32s %8.1f\n", s.name, 1e6 / median(r));
    }
    std::fprintf(stderr, "vmhwm_kb %ld\n", proc_status_kb("VmHWM"));
    input.right = input.left = false;
    return 0;
}
END_OF_MAIN()
