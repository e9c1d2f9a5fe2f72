// The headless platform of vexhold-replay and the tests.
#include "platform/headless/headless.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <allegro.h>

#include "platform/gamepad.h"
#include "platform/input_read.h"
#include "platform/message_text.h"
#include "platform/platform.h"
#include "platform/trace_output.h"

namespace {

// The timer starts before the mode is set and the pictures, the font and
// the level are made: on a real machine that takes some ticks, which the
// splash must drop.
const long startup_ticks = 30;

replay_options options;
long updates_run = 0;
long ticks_counted = 0;     // ticks come and not yet run, as the timer's counter
bool in_pass = false;
script_position position;
std::size_t next_snap = 0;  // index into the snap lines
long idle_passes_left = 0;        // passes that find no tick before the next update
long idle_passes_run = 0;
update_observer observer = nullptr;
int live_tracks = 0;        // tracks started and not stopped since
bool failed = false;        // something asked of the replay went wrong

// A key of the game's six or, for OTHER, one with a character.
void hold_key(int scancode, int ascii, bool down)
{
    if (down && !key[scancode])
        simulate_keypress(scancode << 8 | ascii);
    key[scancode] = down;
}

void complain(const std::string &what)
{
    print_message(what, "vexhold-replay");
    failed = true;
}

void log_event(const char *format, ...) __attribute__((format(printf, 1, 2)));

void log_event(const char *format, ...)
{
    if (!options.log)
        return;
    std::va_list args;
    va_start(args, format);
    std::vfprintf(options.log, format, args);
    va_end(args);
}

// Holds the keys the script names from this update on. A key that goes
// down also enters the key buffer, as a real keyboard's would.
void apply_keys(unsigned held)
{
    for (int i = 0; i < game_key_count; ++i)
        hold_key(game_keys[i].scancode, game_keys[i].ascii, held & game_key_bit(i));
    hold_key(KEY_A, 'a', held & key_bit_other);
    mouse_b = (held & key_bit_mouse) ? 1 : 0;
}

// The scripted gamepad: the stick all the way over, the buttons as named.
pad_state scripted_pad(unsigned held)
{
    pad_state pad;
    pad.stick_x = (held & key_bit_pad_left) ? -128 : (held & key_bit_pad_right) ? 128 : 0;
    pad.stick_y = (held & key_bit_pad_up) ? -128 : (held & key_bit_pad_down) ? 128 : 0;
    pad.first_button = held & key_bit_pad_a;
    pad.start = held & key_bit_pad_start;
    pad.back = held & key_bit_pad_back;
    return pad;
}

[[noreturn]] void stop_replay(const char *why)
{
    std::exit(replay_finish(why));
}

// True when the pass about to start finds no tick due (an idle line).
bool pass_is_idle(long update)
{
    idle_passes_left += script_idle_passes_up_to(options.script, position, update);
    if (idle_passes_left == 0)
        return false;
    // --limit bounds the passes without an update too: idle lines alone
    // could otherwise keep a replay busy for ages.
    if (idle_passes_run >= options.limit)
        stop_replay("limit");
    --idle_passes_left;
    ++idle_passes_run;
    return true;
}

// Block checksums of the frame on screen (FNV-1a over each pixel's red,
// green and blue), so that a difference can be told by where it lies.
void write_frame_sums(long update)
{
    std::fprintf(options.frame_sums, "%ld", update);
    for (int by = 0; by < 600; by += frame_block)
        for (int bx = 0; bx < 800; bx += frame_block) {
            std::uint32_t hash = 2166136261u;
            for (int y = by; y < by + frame_block; ++y)
                for (int x = bx; x < bx + frame_block; ++x) {
                    int c = getpixel(screen, x, y);
                    for (int channel : {getr32(c), getg32(c), getb32(c)})
                        hash = (hash ^ static_cast<std::uint32_t>(channel)) * 16777619u;
                }
            std::fprintf(options.frame_sums, " %08x", hash);
        }
    std::fputc('\n', options.frame_sums);
}

void keep_frame(long update)
{
    if (!options.frames_dir.empty()) {
        std::string path = options.frames_dir + "/" + std::to_string(update) + ".bmp";
        if (save_bitmap(path.c_str(), screen, nullptr) != 0)
            complain(shown_text(path) + ": cannot write the frame");
    }
    if (options.frame_sums)
        write_frame_sums(update);
}

// What was written must have reached its file.
void check_written(std::FILE *file, const char *what)
{
    if (file && (std::fflush(file) != 0 || std::ferror(file))) {
        const char *why = std::strerror(errno);
        complain(shown_text(what) + ": cannot write (" + why + ")");
    }
}

// The outputs are the platform's from replay_begin on: a caller that closed
// one itself would leave the next line written into freed memory.
void close_output(std::FILE *&file, const std::string &name)
{
    if (!file)
        return;
    check_written(file, name.c_str());
    if (std::fclose(file) != 0) {
        const char *why = std::strerror(errno);
        complain(shown_text(name) + ": cannot write (" + why + ")");
    }
    file = nullptr;
}

} // namespace

void replay_close_outputs()
{
    close_output(options.log, options.log_name);
    close_output(options.frame_sums, options.frame_sums_name);
}

void replay_begin(const replay_options &o)
{
    replay_close_outputs();
    options = o;
    updates_run = 0;
    ticks_counted = 0;
    in_pass = false;
    position = script_position{};
    next_snap = 0;
    idle_passes_left = 0;
    idle_passes_run = 0;
    live_tracks = 0;
    failed = false;
}

void replay_observe_updates(update_observer o)
{
    observer = o;
}

long replay_updates_run()
{
    return updates_run;
}

int replay_finish(const char *why)
{
    log_event("%ld end %s\n", updates_run, why);
    replay_close_outputs();
    check_written(stdout, "standard output");
    return failed ? 1 : 0;
}

void platform_configure(const platform_options &o)
{
    trace_set_quiet(o.quiet);
}

bool platform_start_library()
{
    return install_allegro(SYSTEM_NONE, &errno, std::atexit) == 0;
}

int platform_install_sound()
{
    // No sound device: the music switches are logged, nothing is streamed.
    return 0;
}

const char *platform_install_input_and_timer()
{
    ticks_counted = startup_ticks;
    return nullptr;
}

bool platform_set_mode()
{
    screen = create_bitmap(800, 600);
    return screen != nullptr;
}

// Each pass, the script's count of ticks comes; the pass runs every tick
// counted, as the game's loop does.
bool platform_tick_pending()
{
    if (!in_pass) {
        if (pass_is_idle(updates_run))
            return false;
        in_pass = true;
        ticks_counted += script_pass_size_at(options.script, position, updates_run);
    }
    if (ticks_counted <= 0) {
        in_pass = false;
        return false;
    }
    long end = script_end(options.script);
    if (end >= 0 && updates_run >= end)
        stop_replay("recording");
    return true;
}

void platform_read_input(input_state &input)
{
    unsigned held = script_keys_at(options.script, position, updates_run);
    apply_keys(held);
    read_allegro_input(input);
    gamepad_to_input(scripted_pad(held), input);
}

void platform_discard_ticks()
{
    ticks_counted = 0;
}

// Waiting brings the next tick: the idle passes left before it are skipped.
void platform_wait_for_tick()
{
    idle_passes_left = 0;
}

bool platform_stop_requested()
{
    return false;
}

int platform_stop_status()
{
    return 0;
}

void platform_tick_done()
{
    --ticks_counted;
    if (observer && options.log)
        observer(options.log, updates_run);
    ++updates_run;
    if (updates_run >= options.limit)
        stop_replay("limit");
}

// Nothing is drawn over the picture here.
void platform_use_font(FONT *) {}

void platform_present(BITMAP *frame)
{
    blit(frame, screen, 0, 0, 0, 0, 800, 600);
    const auto &lines = options.script.lines;
    for (; next_snap < lines.size(); ++next_snap) {
        const script_line &line = lines[next_snap];
        if (line.kind != script_line::snap)
            continue;
        if (line.update >= updates_run)
            break;   // that update has not run yet
        keep_frame(line.update);
    }
}

void platform_scene_entered(const char *name)
{
    log_event("%ld scene %s\n", updates_run, name);
}

void platform_track_started(int track)
{
    log_event("%ld music %d\n", updates_run, track);
    // Two players at once would play two tracks over each other.
    if (live_tracks > 0)
        complain("track " + std::to_string(track) + " starts at update " +
                 std::to_string(updates_run) + " while another still plays");
    ++live_tracks;
}

void platform_music_stopped()
{
    live_tracks = 0;
}

int replay_live_tracks()
{
    return live_tracks;
}
