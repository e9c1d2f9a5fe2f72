// The headless platform of vexhold-replay and the tests.
#include "platform/headless.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

#include <allegro.h>

#include "platform/gamepad.h"
#include "platform/input_read.h"
#include "platform/platform.h"
#include "platform/trace_output.h"

namespace {

replay_options options;
long updates_run = 0;
long left_in_pass = -1;     // -1: the next question starts a pass
std::size_t next_line = 0;        // first line not yet applied to the keys
std::size_t next_ticks_line = 0;  // first line not yet read for the pass size
long per_pass = 1;
unsigned held = 0;
std::size_t next_snap = 0;  // index into the snap lines
std::size_t next_idle_line = 0;   // first idle line not yet counted
long idle_passes_left = 0;        // passes that find no tick before the next update
update_observer observer = nullptr;

struct key_binding {
    unsigned bit;
    int scancode;
    int ascii;
};
const key_binding bindings[] = {
    {key_bit_esc, KEY_ESC, 27},     {key_bit_space, KEY_SPACE, ' '}, {key_bit_left, KEY_LEFT, 0},
    {key_bit_right, KEY_RIGHT, 0},  {key_bit_up, KEY_UP, 0},         {key_bit_down, KEY_DOWN, 0},
    {key_bit_other, KEY_A, 'a'},
};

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

// The per-pass count in force at `update`, from the ticks lines. Passes
// start at ascending updates, so the lines are read once, in order.
long ticks_in_force(long update)
{
    const auto &lines = options.script.lines;
    for (; next_ticks_line < lines.size() && lines[next_ticks_line].update <= update;
         ++next_ticks_line)
        if (lines[next_ticks_line].kind == script_line::ticks)
            per_pass = lines[next_ticks_line].per_pass;
    return per_pass;
}

// Holds the keys the script names from this update on. A key that goes
// down also enters the key buffer, as a real keyboard's would.
void apply_input(long update)
{
    const auto &lines = options.script.lines;
    for (; next_line < lines.size() && lines[next_line].update <= update; ++next_line)
        if (lines[next_line].kind == script_line::keys)
            held = lines[next_line].held;
    for (const key_binding &b : bindings) {
        bool down = held & b.bit;
        if (down && !key[b.scancode])
            simulate_keypress(b.scancode << 8 | b.ascii);
        key[b.scancode] = down;
    }
    mouse_b = (held & key_bit_mouse) ? 1 : 0;
}

// The scripted gamepad: the stick all the way over, the buttons as named.
pad_state scripted_pad()
{
    pad_state pad;
    pad.stick_x = (held & key_bit_pad_left) ? -128 : (held & key_bit_pad_right) ? 128 : 0;
    pad.stick_y = (held & key_bit_pad_up) ? -128 : (held & key_bit_pad_down) ? 128 : 0;
    pad.first_button = held & key_bit_pad_a;
    pad.start = held & key_bit_pad_start;
    pad.back = held & key_bit_pad_back;
    return pad;
}

// True when the pass about to start finds no tick due (an idle line).
bool pass_is_idle(long update)
{
    const auto &lines = options.script.lines;
    for (; next_idle_line < lines.size() && lines[next_idle_line].update <= update;
         ++next_idle_line)
        if (lines[next_idle_line].kind == script_line::idle)
            idle_passes_left += lines[next_idle_line].idle_passes;
    if (idle_passes_left == 0)
        return false;
    --idle_passes_left;
    return true;
}

} // namespace

void replay_begin(const replay_options &o)
{
    options = o;
    updates_run = 0;
    left_in_pass = -1;
    next_line = 0;
    next_ticks_line = 0;
    per_pass = 1;
    held = 0;
    next_snap = 0;
    next_idle_line = 0;
    idle_passes_left = 0;
}

void replay_observe_updates(update_observer o)
{
    observer = o;
}

long replay_updates_run()
{
    return updates_run;
}

void replay_log_end(const char *why)
{
    log_event("%ld end %s\n", updates_run, why);
    if (options.log)
        std::fflush(options.log);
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
    return nullptr;
}

bool platform_set_mode()
{
    screen = create_bitmap(800, 600);
    return screen != nullptr;
}

bool platform_tick_pending()
{
    if (left_in_pass < 0 && pass_is_idle(updates_run))
        return false;
    if (left_in_pass < 0)
        left_in_pass = ticks_in_force(updates_run);
    if (left_in_pass == 0) {
        left_in_pass = -1;
        return false;
    }
    return true;
}

void platform_read_input(input_state &input)
{
    apply_input(updates_run);
    read_allegro_input(input);
    gamepad_to_input(scripted_pad(), input);
}

// Time is the count of updates: there are no real ticks to drop.
void platform_discard_ticks() {}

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
    --left_in_pass;
    if (observer && options.log)
        observer(options.log, updates_run);
    ++updates_run;
    if (updates_run >= options.limit) {
        replay_log_end("limit");
        std::fflush(stdout);
        std::exit(0);
    }
}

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
        if (!options.frames_dir.empty()) {
            std::string path = options.frames_dir + "/" + std::to_string(line.update) + ".bmp";
            save_bitmap(path.c_str(), screen, nullptr);
        }
    }
}

void platform_scene_entered(const char *name)
{
    log_event("%ld scene %s\n", updates_run, name);
}

void platform_track_started(int track)
{
    log_event("%ld music %d\n", updates_run, track);
}
