// The game's entry point: the command line, then the game.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "game/main_flow.h"
#include "game/options.h"
#include "platform/platform.h"
#include "platform/startup_failure.h"

namespace {

// Files named on the command line are the caller's, so they are made
// absolute before the game moves into its data folder.
void make_absolute(std::string &path)
{
    if (path.empty() || path[0] == '/')
        return;
    char here[4096];
    if (getcwd(here, sizeof here))
        path = std::string(here) + "/" + path;
}

} // namespace

int main(int argc, char **argv)
{
    game_options options;
    switch (parse_options(argc, argv, options, stdout, stderr)) {
    case options_result::done: return 0;
    case options_result::refused: return 2;
    case options_result::run: break;
    }
    if (!options.data_dir.empty()) {
        make_absolute(options.platform.record_path);
        make_absolute(options.platform.play_path);
        if (chdir(options.data_dir.c_str()) != 0)
            startup_failed("%s: cannot use it as the data folder (%s)", options.data_dir.c_str(),
                           std::strerror(errno));
    }
    platform_configure(options.platform);
    return run_game(options.platform.low_power);
}
END_OF_MAIN()
