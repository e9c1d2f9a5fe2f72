// vexhold-present-bench [--passes N] [--rounds R]
// The cost of showing frames through the game's own present path on the
// display it runs on (bench/run.sh runs it under Xvfb at 800x600, 1920x1080
// and 3840x2160, so the figures compare the scaled screens with the plain
// one). Two loops, each the median of R rounds of N passes:
//   play   - a play pass: one update, the real draw, platform_present;
//   redraw - every row of the frame changed: two different whole frames
//            presented in turn (the worst case, as after a scene change).
// Each pass reads one pixel of the window back, so the renderer's queued
// work (the GPU's, or the X server's share of a software copy) counts too.
// Run it from the folder that holds bmp/ and xm/; figures on standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <SDL.h>
#include <allegro.h>

#include "bench_util.h"
#include "play_walk.h"
#include "game/init_game.h"
#include "level/play_scene.h"
#include "platform/platform.h"
#include "shell/resources.h"

namespace {

void sync_display()
{
    SDL_Window *window = SDL_GetKeyboardFocus();
    SDL_Renderer *renderer = window ? SDL_GetRenderer(window) : nullptr;
    Uint32 pixel;
    SDL_Rect one{0, 0, 1, 1};
    if (renderer)
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

void play_pass()
{
    play_walk_update();
    play_scene.draw();
    platform_present(back_buffer);
    sync_display();
}

BITMAP *frames[2];   // the level, and the level with every row changed
long redraws = 0;

void redraw_pass()
{
    platform_present(frames[redraws++ % 2]);
    sync_display();
}

double microseconds_per_pass(const std::function<void()> &pass, long n)
{
    return seconds_for_passes(pass, n) * 1e6 / double(n);
}

double median_of_rounds(const std::function<void()> &pass, long passes, int rounds)
{
    microseconds_per_pass(pass, passes / 10 + 1);   // warm up
    std::vector<double> v;
    for (int r = 0; r < rounds; ++r)
        v.push_back(microseconds_per_pass(pass, passes));
    return median(v);
}

} // namespace

int main(int argc, char **argv)
{
    long passes = 200;
    int rounds = 21;
    if (!read_passes_and_rounds(argc, argv, passes, rounds)) {
        std::fprintf(stderr, "usage: vexhold-present-bench [--passes N] [--rounds R]\n");
        return 2;
    }
    platform_configure(platform_options{});
    init_game();
    clear_to_color(back_buffer, colour_background);
    play_scene.enter();
    frames[0] = level_layer;
    frames[1] = create_bitmap(800, 600);
    blit(level_layer, frames[1], 0, 0, 0, 0, 800, 600);
    for (int y = 0; y < 600; ++y)
        putpixel(frames[1], y % 800, y, colour_white);
    SDL_DisplayMode desktop{};
    SDL_GetDesktopDisplayMode(0, &desktop);
    std::fprintf(stderr, "screen %dx%d (%s)\n", desktop.w, desktop.h, SDL_GetCurrentVideoDriver());
    std::fprintf(stderr, "play_pass_us %.1f\n", median_of_rounds(play_pass, passes, rounds));
    std::fprintf(stderr, "redraw_pass_us %.1f\n", median_of_rounds(redraw_pass, passes, rounds));
    return 0;
}
END_OF_MAIN()
