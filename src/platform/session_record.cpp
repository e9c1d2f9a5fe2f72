// Recording writes what the game read in every update, in the replay script
// format, so that vexhold-replay and --play run the very same updates: a
// keys line when the keys change, a ticks line when the size of a pass
// changes (an update that ends a scene is still followed by the rest of its
// pass), and an end line at exit.
#include "platform/session_record.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/replay_script.h"

namespace {

void (*stop_game)(int) = nullptr;
long updates = 0;            // updates run since the splash's first
bool in_pass = false;
long pass_updates = 0;       // updates run in the pass under way

// Recording.
std::FILE *record_file = nullptr;
std::string record_path;
std::string pending;         // lines not yet written
std::size_t pass_lines = 0;  // where the lines of the pass under way begin
long recorded_pass_size = 1; // what a replay assumes until told
unsigned recorded_keys = 0;  // a replay starts with no key held
bool recorded_buffered = false;
bool write_failed = false;

// Playback.
bool playing = false;
replay_script playback;
script_position play_at;
long play_pass_size = 1;
bool play_buffered = false;

const unsigned game_keys =
    key_bit_esc | key_bit_space | key_bit_left | key_bit_right | key_bit_up | key_bit_down;

const struct {
    bool input_state::*field;
    unsigned bit;
} input_bits[] = {
    {&input_state::esc, key_bit_esc},     {&input_state::space, key_bit_space},
    {&input_state::left, key_bit_left},   {&input_state::right, key_bit_right},
    {&input_state::up, key_bit_up},       {&input_state::down, key_bit_down},
    {&input_state::any_key, key_bit_other}, {&input_state::mouse, key_bit_mouse},
};

unsigned bits_of(const input_state &input)
{
    unsigned bits = 0;
    for (const auto &b : input_bits)
        if (input.*b.field)
            bits |= b.bit;
    return bits;
}

void write_pending()
{
    if (!record_file || pending.empty())
        return;
    bool ok = std::fwrite(pending.data(), 1, pending.size(), record_file) == pending.size() &&
              std::fflush(record_file) == 0;
    pending.clear();
    if (!ok && !write_failed) {
        write_failed = true;
        std::fprintf(stderr, "vexhold: %s: cannot write the recording (%s)\n",
                     record_path.c_str(), std::strerror(errno));
    }
}

void begin_pass()
{
    in_pass = true;
    pass_updates = 0;
    pass_lines = pending.size();
    if (playing)
        play_pass_size = script_pass_size_at(playback, play_at, updates);
}

// A pass's size is known only at its end; its ticks line goes before the
// keys lines of its updates so that the lines stay in update order.
void end_pass()
{
    in_pass = false;
    if (!record_file)
        return;
    if (pass_updates != recorded_pass_size) {
        long first = updates - pass_updates;
        pending.insert(pass_lines,
                       std::to_string(first) + " ticks " + std::to_string(pass_updates) + "\n");
        recorded_pass_size = pass_updates;
    }
    write_pending();
}

// At the recording's end the game is asked to stop.
bool playback_over()
{
    long end = script_end(playback);
    if (end < 0 || updates < end)
        return false;
    stop_game(0);
    return true;
}

bool playback_pass_ready(int ticks_counted)
{
    return !playback_over() &&
           ticks_counted >= script_pass_size_at(playback, play_at, updates);
}

void read_playback(const std::string &path)
{
    std::ifstream in(path);
    std::string error;
    if (!in) {
        error = "cannot read it";
    } else {
        std::stringstream text;
        text << in.rdbuf();
        parse_replay_script(text.str(), playback, error);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "vexhold: %s: %s\n", path.c_str(), error.c_str());
        std::exit(2);
    }
    playing = true;
}

void open_recording(const std::string &path)
{
    record_path = path;
    record_file = std::fopen(path.c_str(), "w");
    if (!record_file) {
        std::fprintf(stderr, "vexhold: %s: cannot write the recording (%s)\n", path.c_str(),
                     std::strerror(errno));
        std::exit(1);
    }
    pending = "# vexhold " VEXHOLD_VERSION " recording: vexhold-replay FILE or vexhold --play FILE\n"
              "# plays it again; '#' lines tell what the game did.\n";
    write_pending();
    static bool closes_at_exit = false;
    if (!closes_at_exit)
        std::atexit(session_close);
    closes_at_exit = true;
}

} // namespace

void session_configure(const platform_options &options, void (*request_stop)(int status))
{
    session_close();
    stop_game = request_stop;
    updates = 0;
    in_pass = false;
    playing = false;
    playback = replay_script{};
    play_at = script_position{};
    play_buffered = false;
    recorded_pass_size = 1;
    recorded_keys = 0;
    recorded_buffered = false;
    write_failed = false;
    pending.clear();
    // The playback first: it may be the very file being recorded.
    if (!options.play_path.empty())
        read_playback(options.play_path);
    if (!options.record_path.empty())
        open_recording(options.record_path);
}

bool session_tick_pending(int ticks_counted)
{
    if (!in_pass) {
        if (playing ? !playback_pass_ready(ticks_counted) : ticks_counted <= 0)
            return false;
        begin_pass();
    }
    bool more = playing ? pass_updates < play_pass_size && !playback_over() : ticks_counted > 0;
    if (!more)
        end_pass();
    return more;
}

void session_tick_done()
{
    ++updates;
    ++pass_updates;
}

void session_input(input_state &input)
{
    if (playing) {
        if (input.esc)
            stop_game(0);   // the player's own Esc ends the playback
        unsigned held = script_keys_at(playback, play_at, updates);
        for (const auto &b : input_bits)
            input.*b.field = held & b.bit;
        // As in vexhold-replay: a key that goes down enters the key buffer,
        // which the game never empties.
        play_buffered = play_buffered || (held & ~key_bit_mouse);
        input.any_key = play_buffered;
    }
    if (!record_file)
        return;
    unsigned bits = bits_of(input);
    // The library marks a key down a moment before it enters the buffer;
    // a read in between would record a key the replay buffers at once.
    if (bits & game_keys)
        bits |= key_bit_other;
    input.any_key = bits & key_bit_other;
    // A replay derives the buffer from the keys held, so OTHER is written
    // only where no other key explains it.
    if (recorded_buffered || (bits & game_keys))
        bits &= ~key_bit_other;
    recorded_buffered = recorded_buffered || (bits & ~key_bit_mouse);
    if (bits != recorded_keys) {
        pending += std::to_string(updates) + " " + script_key_list(bits) + "\n";
        recorded_keys = bits;
    }
}

void session_note(const std::string &event)
{
    if (record_file)
        pending += "# " + std::to_string(updates) + " " + event + "\n";
}

void session_close()
{
    if (!record_file)
        return;
    if (in_pass)
        end_pass();
    pending += std::to_string(updates) + " end\n";
    write_pending();
    if (std::fclose(record_file) != 0 && !write_failed)
        std::fprintf(stderr, "vexhold: %s: cannot write the recording (%s)\n",
                     record_path.c_str(), std::strerror(errno));
    record_file = nullptr;
}
