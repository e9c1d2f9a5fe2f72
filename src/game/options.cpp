/*
 * Turns the command line into game_options and tells the caller whether to run, stop or fail. One
 * pass over argv fills the options, and a bad value ends it at once with a message and the usage
 * text. Help and version are only noted during that pass and written after it, so a wrong option
 * anywhere on the line is still refused. Whether the session is recorded also waits until the end,
 * because it depends on several options that may come in any order.
 */
#include "game/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/message_text.h"

namespace {

// Goes to `out` for --help and to `err` after a refusal. The ranges in it are plain text, so a
// changed limit in the checks below must be changed here too.
const char *const usage =
    "usage: vexhold [OPTION]...\n"
    "A short single-level platform game.\n"
    "\n"
    "  --fullscreen     full screen (the default): the desktop's own, the picture\n"
    "                   as large as fits, 4:3, on black\n"
    "  --window         a window at the largest whole scale that fits the desktop\n"
    "  --scale N        the window's scale, 1 to 8 (with --window)\n"
    "  --display N      play on display N, counted from 0 (default: the first)\n"
    "  --low-power      draw only after a new tick and sleep between ticks\n"
    "  --quiet          write no trace lines on standard output\n"
    "  --record FILE    write the input of every update to FILE (a replay script)\n"
    "  --play FILE      watch a recording: Space pauses, Right held plays 4x as\n"
    "                   fast, Esc ends it\n"
    "  --no-recording   keep no recording of this session (the newest 20 are kept\n"
    "                   in $XDG_STATE_HOME/vexhold/recordings, by default\n"
    "                   ~/.local/state/vexhold/recordings; on Windows in\n"
    "                   %LOCALAPPDATA%\\vexhold\\recordings)\n"
    "  --music-volume PERCENT  the music's volume, 0 to 100, for this run\n"
    "  --speed PERCENT  the game's speed, 50 to 100 in steps of 10, for this run\n"
    "  --no-settings    neither read nor write the settings file\n"
    "  --pause-on-focus-loss  pause when the window loses focus, unless the\n"
    "                   settings file says no\n"
    "  --data DIR       the folder that holds bmp/ and xm/ (default: this one;\n"
    "                   on Windows, the program's own)\n"
    "  --help           show this and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Keys: Left and Right walk, Space jumps and chooses, Up and Down move the\n"
    "menu selection, Esc leaves a run or the game, P or Pause pauses, F1 opens\n"
    "the settings (volume, speed, keys, pad buttons), Alt+Enter switches between\n"
    "window and full screen. A pad's guide button, or both shoulder buttons\n"
    "together, opens the settings too.\n";

// The usage text and the refusal of --scale both spell this 8 out.
const int max_scale = 8;

// A whole percentage from `low` to 100 in steps of `step`.
bool percent(const char *value, int low, int step, int &into)
{
    char *end = nullptr;
    // A missing or empty value becomes -1 and is refused below before `end`, still null in that
    // case, can be read.
    long n = value && *value ? std::strtol(value, &end, 10) : -1;
    // The remainder is taken from n itself, not from n - low, so `low` must be a multiple of
    // `step`. With 50 and 10, 70 passes and 75 leaves 5 and is refused. A number too large for
    // long is clamped by strtol and fails the test against 100.
    if (!value || !*value || *end || n < low || n > 100 || n % step)
        return false;
    // `into` is written only on success, so a refused value leaves the option as it was.
    into = static_cast<int>(n);
    return true;
}

} // namespace

options_result parse_options(int argc, const char *const *argv, game_options &options,
                             std::FILE *out, std::FILE *err)
{
    auto tell = [&](const std::string &text) { std::fputs(message_line(text).c_str(), err); };
    // Returns the result as well as printing, so a branch can report and leave in one statement.
    auto refuse = [&](const char *why, const char *what) {
        tell(std::string(why) + " '" + shown_text(what) + "'");
        std::fputs(usage, err);
        return options_result::refused;
    };
    bool no_recording = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        // Null when `arg` is the last argument; each branch that needs a value has to test for
        // that.
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto takes_value = [&](std::string &into) {
            if (!value || !*value)
                return false;
            into = value;
            // Steps over the value, so the loop does not read it as an option of its own. The
            // numeric options do the same after their checks.
            ++i;
            return true;
        };
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            options.help = true;
        } else if (!std::strcmp(arg, "--version")) {
            options.version = true;
        } else if (!std::strcmp(arg, "--fullscreen")) {
            // Shares one field with --window, so the later of the two on the line wins.
            options.platform.window = false;
        } else if (!std::strcmp(arg, "--window")) {
            options.platform.window = true;
        } else if (!std::strcmp(arg, "--scale")) {
            char *end = nullptr;
            long n = value ? std::strtol(value, &end, 10) : 0;
            // An empty value needs no test of its own: strtol gives 0 for it, which is below 1.
            if (!value || *end || n < 1 || n > max_scale)
                return refuse("--scale needs a whole number from 1 to 8, not", value ? value : "");
            options.platform.scale = static_cast<int>(n);
            ++i;
        } else if (!std::strcmp(arg, "--display")) {
            // Whether display N is there is known once the display has started.
            char *end = nullptr;
            long n = value ? std::strtol(value, &end, 10) : -1;
            // Here 0 is a valid display, so an empty value, which strtol also reads as 0, has to
            // be tested for.
            if (!value || !*value || *end || n < 0 || n > 99)
                return refuse("--display needs a display number from 0, not", value ? value : "");
            options.platform.display = static_cast<int>(n);
            ++i;
        } else if (!std::strcmp(arg, "--music-volume")) {
            if (!percent(value, 0, 1, options.platform.music_volume))
                return refuse("--music-volume needs a percentage from 0 to 100, not", value ? value : "");
            ++i;
        } else if (!std::strcmp(arg, "--speed")) {
            if (!percent(value, 50, 10, options.platform.speed))
                return refuse("--speed needs 50, 60, 70, 80, 90 or 100, not", value ? value : "");
            ++i;
        } else if (!std::strcmp(arg, "--no-settings")) {
            options.platform.no_settings = true;
        } else if (!std::strcmp(arg, "--pause-on-focus-loss")) {
            options.platform.pause_on_focus_loss = true;
        } else if (!std::strcmp(arg, "--low-power")) {
            options.platform.low_power = true;
        } else if (!std::strcmp(arg, "--quiet")) {
            options.platform.quiet = true;
        } else if (!std::strcmp(arg, "--record")) {
            if (!takes_value(options.platform.record_path))
                return refuse("a file name must follow", arg);
        } else if (!std::strcmp(arg, "--play")) {
            if (!takes_value(options.platform.play_path))
                return refuse("a file name must follow", arg);
        } else if (!std::strcmp(arg, "--no-recording")) {
            no_recording = true;
        } else if (!std::strcmp(arg, "--data")) {
            if (!takes_value(options.data_dir))
                return refuse("a folder must follow", arg);
        } else {
            // The game has always ignored what it does not know.
            tell("ignoring unknown argument '" + shown_text(arg) + "'");
        }
    }
    // Every session is kept unless told otherwise; one recorded where it is
    // told, or watched, needs no other.
    options.platform.record_session = !no_recording && options.platform.record_path.empty() &&
                                      options.platform.play_path.empty();
    // Help wins when both are given; null means that neither was, and the game runs.
    const char *shown = options.help      ? usage
                        : options.version ? "vexhold " VEXHOLD_VERSION "\n"
                                          : nullptr;
    if (!shown)
        return options_result::run;
    // Nothing shown must not pass for success (a full disk, say).
    if (std::fputs(shown, out) < 0 || std::fflush(out) != 0 || std::ferror(out)) {
        // A full disk may show only at the flush, since fputs can succeed by filling the buffer
        // alone.
        tell(std::string("cannot write to standard output (") + std::strerror(errno) + ")");
        return options_result::unwritten;
    }
    return options_result::done;
}
