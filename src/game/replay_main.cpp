// vexhold-replay SCRIPT [--log FILE] [--frames DIR] [--frame-sums FILE] [--limit N] | --help
// Plays the game headless from a script or a recording, tick by tick, in the
// folder that holds bmp/ and xm/. Standard output is the game's own.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "game/main_flow.h"
#include "level/play_scene.h"
#include "level/player.h"
#include "platform/file_bytes.h"
#include "platform/headless/headless.h"
#include "platform/message_text.h"
#include "shell/scene.h"

namespace {

const char *const usage =
    "usage: vexhold-replay SCRIPT [--log FILE] [--frames DIR] [--frame-sums FILE] [--limit N]\n";

// A script with no end line that the game never leaves (a forgotten Esc, a
// route that no longer reaches its ending) runs this many updates, ten
// minutes of game time: seconds of the machine's, and the longest test
// script (every_ending, about 18,600 updates) well inside it.
const long default_limit = 36000;

const char *const help =
    "Plays the game headless from a replay script or a recording, in the folder\n"
    "that holds bmp/ and xm/; the trace goes to standard output.\n"
    "\n"
    "  --log FILE         the scenes, music and player of every update\n"
    "  --frames DIR       each snap line's frame as DIR/UPDATE.bmp\n"
    "  --frame-sums FILE  each snap line's frame as checksums of 200x200 blocks\n"
    "  --limit N          run at most N updates. Without it a script with no end\n"
    "                     line runs at most 36000 (ten minutes of game time)\n"
    "                     unless the game ends first; one with an end line stops\n"
    "                     there, after at most 1000000\n"
    "  --help             show this and exit\n";

[[noreturn]] void refuse(const std::string &why, bool with_usage = false)
{
    print_message(why, "vexhold-replay");
    if (with_usage)
        std::fputs(usage, stderr);
    std::exit(2);
}

// The player's state after every update of a run, for the event log.
void log_player(std::FILE *log, long update)
{
    if (scene_running != &play_scene)
        return;
    std::fprintf(log, "%ld player %d %d %d %d %d\n", update, static_cast<int>(player.x),
                 static_cast<int>(player.y), static_cast<int>(player.frame),
                 player.facing ? 1 : 0, static_cast<int>(items_collected));
}

} // namespace

int main(int argc, char **argv)
{
    keep_standard_streams_open();
    fail_writes_past_size_limit();
    replay_options options;
    const char *script_path = nullptr;
    const char *log_path = nullptr;
    const char *sums_path = nullptr;
    bool limit_given = false;
    for (int i = 1; i < argc; ++i) {
        bool has_value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--help")) {
            if (std::fputs(usage, stdout) >= 0 && std::fputs(help, stdout) >= 0 &&
                std::fflush(stdout) == 0)
                return 0;
            print_message(std::string("cannot write to standard output (") +
                              std::strerror(errno) + ")",
                          "vexhold-replay");
            return 1;
        } else if (!std::strcmp(argv[i], "--log") && has_value) {
            log_path = argv[++i];
        } else if (!std::strcmp(argv[i], "--frames") && has_value) {
            options.frames_dir = argv[++i];
        } else if (!std::strcmp(argv[i], "--frame-sums") && has_value) {
            sums_path = argv[++i];
        } else if (!std::strcmp(argv[i], "--limit") && has_value) {
            char *end = nullptr;
            options.limit = std::strtol(argv[++i], &end, 10);
            if (*end || options.limit < 1)
                refuse("--limit needs a whole number of 1 or more", true);
            limit_given = true;
        } else if (argv[i][0] != '-' && !script_path) {
            script_path = argv[i];
        } else {
            refuse("unexpected argument '" + shown_text(argv[i]) + "'", true);
        }
    }
    if (!script_path)
        refuse("no script named", true);

    std::string error;
    if (!read_replay_script(script_path, options.script, error))
        refuse(shown_text(script_path) + ": " + error);
    if (!limit_given && script_end(options.script) < 0)
        options.limit = default_limit;

    if (!options.frames_dir.empty() && access(options.frames_dir.c_str(), W_OK | X_OK) != 0)
        refuse(shown_text(options.frames_dir) + ": cannot write frames there");
    if (log_path && !(options.log = std::fopen(log_path, "wb")))
        refuse(shown_text(log_path) + ": cannot write");
    if (sums_path && !(options.frame_sums = std::fopen(sums_path, "wb")))
        refuse(shown_text(sums_path) + ": cannot write");
    options.log_name = log_path ? log_path : "";
    options.frame_sums_name = sums_path ? sums_path : "";

    replay_begin(options);
    replay_observe_updates(log_player);
    int status = run_game();
    int finish = replay_finish("exit");
    return status ? status : finish;
}
