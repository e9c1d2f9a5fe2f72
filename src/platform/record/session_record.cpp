// Recording writes what the game read in every update, in the replay script
// format, so that vexhold-replay and --play run the very same updates: a
// keys line when the keys change, a ticks line when the size of a pass
// changes (an update that ends a scene is still followed by the rest of its
// pass), and an end line at exit.
#include "platform/record/session_record.h"

#include <cstdio>
#include <cstdlib>

#include "platform/message_text.h"
#include "platform/record/record_file.h"
#include "platform/record/replay_script.h"

namespace {

void (*stop_game)(int) = nullptr;
long updates = 0;            // updates run since the splash's first
bool in_pass = false;
long pass_updates = 0;       // updates run in the pass under way

// Recording.
bool recording = false;      // into record_file, not yet closed
std::string record_path;
std::string pending;         // lines not yet written
unsigned long long record_size = 0;  // bytes written whole: the lines of every pass so far
long recorded_updates = 0;   // the updates those lines cover
std::size_t pass_lines = 0;  // where the lines of the pass under way begin
long recorded_pass_size = 1; // what a replay assumes until told
unsigned recorded_keys = 0;  // a replay starts with no key held
bool recorded_buffered = false;
bool record_failed = false;  // a write failed: the file ends where it went wrong
bool record_required = true; // asked for (--record): its failure is the exit status's too

// Playback.
bool playing = false;
replay_script playback;
script_position play_at;
long play_pass_size = 1;
bool play_buffered = false;

const unsigned game_key_bits = (1u << game_key_count) - 1;

unsigned bits_of(const input_state &input)
{
    unsigned bits = 0;
    for (int i = 0; i < game_key_count; ++i)
        if (input.*game_keys[i].held)
            bits |= game_key_bit(i);
    if (input.any_key)
        bits |= key_bit_other;
    if (input.mouse)
        bits |= key_bit_mouse;
    return bits;
}

void set_from_bits(input_state &input, unsigned bits)
{
    for (int i = 0; i < game_key_count; ++i)
        input.*game_keys[i].held = bits & game_key_bit(i);
    input.any_key = bits & key_bit_other;
    input.mouse = bits & key_bit_mouse;
}

bool write_all(const std::string &bytes)
{
    return record_file_write(bytes.data(), bytes.size());
}

bool cut_back_to_whole_passes()
{
    return record_file_truncate(record_size);
}

// A write failed (a full disk): what went before stays a valid recording,
// with an end line where there is room for one, and nothing more is written,
// so the file never has a hole that would replay into another game.
void stop_recording(const std::string &error)
{
    print_message(shown_text(record_path) + ": cannot write the recording (" + error +
                  "): it ends before update " + std::to_string(recorded_updates) +
                  ", the rest of this game is not recorded");
    // Back to the last whole pass, then an end line where it fits; a piece
    // of one is cut off again.
    if (cut_back_to_whole_passes() && !write_all(std::to_string(recorded_updates) + " end\n"))
        cut_back_to_whole_passes();
    record_file_close();
    recording = false;
    record_failed = record_required;
    pending.clear();
}

void write_pending()
{
    if (!recording || pending.empty())
        return;
    // vexhold-replay refuses a larger file: the recording ends where it
    // still plays, with room for its end line.
    if (record_size + pending.size() + 32 > max_script_bytes) {
        stop_recording("it is as large as a recording may be");
        return;
    }
    if (!write_all(pending)) {
        stop_recording(record_file_error());
        return;
    }
    record_size += pending.size();
    recorded_updates = updates;
    pending.clear();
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
    if (!recording)
        return;
    // A pass cut before its first update ended (the display lost while the
    // update read its input) has no size to tell.
    if (pass_updates != recorded_pass_size && pass_updates > 0) {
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

[[noreturn]] void refuse(const std::string &path, const char *why, int status)
{
    print_message(shown_text(path) + ": " + why);
    std::exit(status);
}

bool same_file(const file_identity &a, const file_identity &b)
{
    return a.known && b.known && a.device == b.device && a.file == b.file;
}

file_identity playback_file;

void read_playback(const std::string &path)
{
    std::string error;
    if (!read_replay_script(path.c_str(), playback, error))
        refuse(path, error.c_str(), 2);
    playback_file = identity_of_file(path.c_str());
    playing = true;
}

enum class opened { yes, already_there, refused };

// Opens the recording, or says why not (`why`, and the exit status a
// recording asked for ends with). `only_new`: a file already there is left
// alone.
opened open_recording(const std::string &path, bool only_new, std::string &why, int &status)
{
    record_path = path;
    // Not truncated on opening: the file may be the playback or another
    // game's recording, which are found out first. Nor waited on: a FIFO
    // without a reader would wait for one forever.
    file_identity identity;
    bool created = false;
    if (const char *failure = record_file_open(path.c_str(), identity, created)) {
        why = std::string("cannot write the recording (") + failure + ")";
        status = 1;
        return opened::refused;
    }
    // Refused from here on, the file goes again if this made it, and only then.
    auto refuse_opened = [&](const std::string &reason, int code) {
        record_file_close();
        if (created)
            std::remove(path.c_str());
        why = reason;
        status = code;
        return opened::refused;
    };
    auto unwritable = [](const std::string &reason) {
        return "cannot write the recording (" + reason + ")";
    };
    if (only_new && !created) {
        record_file_close();
        return opened::already_there;
    }
    if (playing && same_file(identity, playback_file))
        return refuse_opened("cannot record into the recording being played", 2);
    // The trace or the messages would be written over the recording's lines.
    if (same_file(identity, identity_of_standard_stream(1)))
        return refuse_opened(unwritable("it is the game's standard output"), 1);
    if (same_file(identity, identity_of_standard_stream(2)))
        return refuse_opened(unwritable("it is the game's standard error"), 1);
    if (!record_file_lock())
        return refuse_opened(unwritable("another game is recording into it"), 1);
    if (!record_file_truncate(0))
        return refuse_opened(unwritable(record_file_error()), 1);
    record_size = 0;
    recorded_updates = 0;
    pending = "# vexhold " VEXHOLD_VERSION " recording: vexhold-replay FILE or vexhold --play FILE\n"
              "# plays it again; '#' lines tell what the game did.\n";
    if (!write_all(pending)) {
        pending.clear();
        return refuse_opened(unwritable(record_file_error()), 1);
    }
    recording = true;
    record_size = pending.size();
    pending.clear();
    static bool closes_at_exit = false;
    if (!closes_at_exit)
        std::atexit(session_close);
    closes_at_exit = true;
    return opened::yes;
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
    record_failed = false;
    pending.clear();
    // The playback first: it may be the very file being recorded.
    if (!options.play_path.empty())
        read_playback(options.play_path);
    record_required = true;
    std::string why;
    int status = 1;
    if (!options.record_path.empty() &&
        open_recording(options.record_path, false, why, status) != opened::yes)
        refuse(options.record_path, why.c_str(), status);
}

bool session_record_new_file(const std::string &path, std::string &why)
{
    why.clear();
    int status = 0;
    // Nothing asked for it: its failures are told, and the game ends as well
    // as it would have unrecorded.
    record_required = false;
    return open_recording(path, true, why, status) == opened::yes;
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

bool session_pass_due(int ticks_counted)
{
    return playing && !in_pass && playback_pass_ready(ticks_counted);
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
        set_from_bits(input, held);
        // As in vexhold-replay: a key that goes down enters the key buffer,
        // which the game never empties.
        play_buffered = play_buffered || (held & ~key_bit_mouse);
        input.any_key = play_buffered;
    }
    if (!recording)
        return;
    unsigned bits = bits_of(input);
    // The library marks a key down a moment before it enters the buffer;
    // a read in between would record a key the replay buffers at once.
    if (bits & game_key_bits)
        bits |= key_bit_other;
    input.any_key = bits & key_bit_other;
    // A replay derives the buffer from the keys held, so OTHER is written
    // only where no other key explains it.
    if (recorded_buffered || (bits & game_key_bits))
        bits &= ~key_bit_other;
    recorded_buffered = recorded_buffered || (bits & ~key_bit_mouse);
    if (bits != recorded_keys) {
        pending += std::to_string(updates) + " " + script_key_list(bits) + "\n";
        recorded_keys = bits;
    }
}

void session_note(const std::string &event)
{
    if (recording)
        pending += "# " + std::to_string(updates) + " " + event + "\n";
}

void session_close()
{
    if (!recording)
        return;
    if (in_pass)
        end_pass();
    pending += std::to_string(updates) + " end\n";
    write_pending();
    if (!recording)
        return;   // stop_recording closed it
    recording = false;
    if (!record_file_close()) {
        record_failed = record_required;
        print_message(shown_text(record_path) + ": cannot write the recording (" +
                      record_file_error() + ")");
    }
}

bool session_record_failed()
{
    return record_failed;
}

long session_recorded_updates()
{
    // A pass that changed no key wrote nothing, yet it is recorded: every
    // pass before the one under way is.
    if (!recording)
        return recorded_updates;
    return in_pass ? updates - pass_updates : updates;
}
