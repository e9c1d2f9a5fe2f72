// find-route: searches the inputs of a run that collects the items in a given
// order and reaches the exit, by breadth-first search over the player's
// states using the game's own movement code, and prints them as a
// vexhold-replay script. A developer tool for recording test routes:
//   find-route FIRST_PLAY_UPDATE [ITEM...]
// prints key lines numbered from FIRST_PLAY_UPDATE (the update at which the
// play scene begins in the replay), collecting the items in the order given.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include <allegro.h>

#include "level/level_build.h"
#include "level/play_scene.h"
#include "level/player.h"
#include "shell/input.h"
#include "shell/resources.h"

namespace {

// Everything that decides the next tick's movement, packed into 64 bits.
struct state {
    int x, y, jump_timer;
    bool jump_released, jump_latch, head_bump;
    int items;   // bit i: item i taken

    std::uint64_t key() const
    {
        return std::uint64_t(x) | std::uint64_t(y) << 10 | std::uint64_t(jump_timer) << 20 |
               std::uint64_t(jump_released) << 27 | std::uint64_t(jump_latch) << 28 |
               std::uint64_t(head_bump) << 29 | std::uint64_t(items) << 30;
    }
};

// Inputs: bit 0 left, bit 1 right, bit 2 space.
const int inputs[] = {0, 1, 2, 4, 5, 6};

state step(const state &s, int input)
{
    player = player_record{};
    player.x = s.x;
    player.y = s.y;
    player.jump_timer = s.jump_timer;
    player.jump_released = s.jump_released;
    jump_latch = s.jump_latch;
    head_bump = s.head_bump;
    hazard_countdown = 0;
    for (int i = 0; i < 4; ++i)
        item_taken[i] = s.items >> i & 1;
    ::input.left = input & 1;
    ::input.right = input >> 1 & 1;
    ::input.space = input >> 2 & 1;
    player_update(player);
    state next{player.x, player.y, player.jump_timer, player.jump_released, jump_latch,
               head_bump, 0};
    for (int i = 0; i < 4; ++i)
        next.items |= item_taken[i] << i;
    if (hazard_countdown > 0)
        next.x = -1;   // dead: not a way on
    return next;
}

struct visit {
    std::uint64_t parent;
    int input;
};

// Breadth-first from `from` to the first state that `done` accepts.
template <typename goal>
std::vector<int> search(const state &from, goal done, state &reached)
{
    std::unordered_map<std::uint64_t, visit> seen;
    std::vector<state> frontier{from}, next;
    seen[from.key()] = {from.key(), -1};
    while (!frontier.empty()) {
        next.clear();
        for (const state &s : frontier) {
            for (int input : inputs) {
                state t = step(s, input);
                if (t.x < 0 || !seen.emplace(t.key(), visit{s.key(), input}).second)
                    continue;
                if (done(t)) {
                    std::vector<int> path;
                    for (std::uint64_t k = t.key(); k != from.key(); k = seen[k].parent)
                        path.push_back(seen[k].input);
                    reached = t;
                    return {path.rbegin(), path.rend()};
                }
                next.push_back(t);
            }
        }
        frontier.swap(next);
    }
    std::fprintf(stderr, "find-route: no way found\n");
    std::exit(1);
}

void print_script(long first_update, const std::vector<int> &path)
{
    int held = -1;
    for (std::size_t t = 0; t < path.size(); ++t) {
        if (path[t] == held)
            continue;
        held = path[t];
        std::printf("%ld", first_update + static_cast<long>(t));
        if (!held)
            std::printf(" -");
        if (held & 1)
            std::printf(" LEFT");
        if (held & 2)
            std::printf(" RIGHT");
        if (held & 4)
            std::printf(" SPACE");
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: find-route FIRST_PLAY_UPDATE [ITEM...]\n");
        return 2;
    }
    install_allegro(SYSTEM_NONE, &errno, std::atexit);
    set_color_depth(32);
    // Only the grids matter here; any tile sheet fills the layers.
    make_colours_and_buffers();
    tile_sheet = create_bitmap(91, 78);
    build_level();

    state at{start_x, start_y, 0, false, false, false, 0};
    std::vector<int> route;
    for (int a = 2; a < argc; ++a) {
        int item = std::atoi(argv[a]);
        std::vector<int> leg = search(at, [item](const state &s) { return s.items >> item & 1; }, at);
        route.insert(route.end(), leg.begin(), leg.end());
        std::fprintf(stderr, "item %d after %zu ticks\n", item, route.size());
    }
    std::vector<int> leg = search(at, [](const state &s) {
        return s.x / tile_size == exit_cell.column && s.y / tile_size == exit_cell.row;
    }, at);
    route.insert(route.end(), leg.begin(), leg.end());
    std::fprintf(stderr, "exit after %zu ticks\n", route.size());
    print_script(std::atol(argv[1]), route);
    std::printf("%ld -\n", std::atol(argv[1]) + static_cast<long>(route.size()));
    return 0;
}
