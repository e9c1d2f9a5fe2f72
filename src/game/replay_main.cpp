// vexhold-replay SCRIPT [--log FILE] [--frames DIR] [--frame-sums FILE] [--limit N]
// Plays the game headless from a script or a recording, tick by tick, in the
// folder that holds bmp/ and xm/. Standard output is the game's own.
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
#include "shell/scene.h"

namespace {

const char *const usage =
    "usage: vexhold-replay SCRIPT [--log FILE] [--frames DIR] [--frame-sums FILE] [--limit N]\n";

[[noreturn]] void refuse(const std::string &why)
{
    std::fprintf(stderr, "vexhold-replay: %s\n", why.c_str());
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
    for (int i = 1; i < argc; ++i) {
        bool has_value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--log") && has_value) {
            log_path = argv[++i];
        } else if (!std::strcmp(argv[i], "--frames") && has_value) {
            options.frames_dir = argv[++i];
        } else if (!std::strcmp(argv[i], "--frame-sums") && has_value) {
            sums_path = argv[++i];
        } else if (!std::strcmp(argv[i], "--limit") && has_value) {
            char *end = nullptr;
            options.limit = std::strtol(argv[++i], &end, 10);
            if (*end || options.limit < 1)
                refuse(std::string("--limit needs a whole number of 1 or more\n") + usage);
        } else if (argv[i][0] != '-' && !script_path) {
            script_path = argv[i];
        } else {
            refuse(std::string("unexpected argument '") + argv[i] + "'\n" + usage);
        }
    }
    if (!script_path)
        refuse(usage);

    std::string error;
    if (!read_replay_script(script_path, options.script, error))
        refuse(std::string(script_path) + ": " + error);

    if (!options.frames_dir.empty() && access(options.frames_dir.c_str(), W_OK | X_OK) != 0)
        refuse(options.frames_dir + ": cannot write frames there");
    if (log_path && !(options.log = std::fopen(log_path, "wb")))
        refuse(std::string(log_path) + ": cannot write");
    if (sums_path && !(options.frame_sums = std::fopen(sums_path, "wb")))
        refuse(std::string(sums_path) + ": cannot write");
    options.log_name = log_path ? log_path : "";
    options.frame_sums_name = sums_path ? sums_path : "";

    replay_begin(options);
    replay_observe_updates(log_player);
    int status = run_game();
    int finish = replay_finish("exit");
    return status ? status : finish;
}
