// Recording writes what the game read in every update, in the replay script
// format, so that vexhold-replay and --play run the very same updates: a
// keys line when the keys change, a ticks line when the size of a pass
// changes (an update that ends a scene is still followed by the rest of its
// pass), and an end line at exit.
#include "platform/record/session_record.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/record/replay_script.h"

namespace {

void (*stop_game)(int) = nullptr;
long updates = 0;            // updates run since the splash's first
bool in_pass = false;
long pass_updates = 0;       // updates run in the pass under way

// Recording.
int record_fd = -1;          // -1: not recording (any more)
std::string record_path;
std::string pending;         // lines not yet written
off_t record_size = 0;       // bytes written whole: the lines of every pass so far
long recorded_updates = 0;   // the updates those lines cover
std::size_t pass_lines = 0;  // where the lines of the pass under way begin
long recorded_pass_size = 1; // what a replay assumes until told
unsigned recorded_keys = 0;  // a replay starts with no key held
bool recorded_buffered = false;
bool record_failed = false;  // a write failed: the file ends where it went wrong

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
    for (std::size_t at = 0; at < bytes.size();) {
        ssize_t n = write(record_fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

bool cut_back_to_whole_passes()
{
    return ftruncate(record_fd, record_size) == 0;
}

// A write failed (a full disk): what went before stays a valid recording,
// with an end line where there is room for one, and nothing more is written,
// so the file never has a hole that would replay into another game.
void stop_recording(int error)
{
    std::fprintf(stderr,
                 "vexhold: %s: cannot write the recording (%s): it ends before update %ld, "
                 "the rest of this game is not recorded\n",
                 record_path.c_str(), std::strerror(error), recorded_updates);
    // Back to the last whole pass, then an end line where it fits; a piece
    // of one is cut off again.
    if (cut_back_to_whole_passes() && !write_all(std::to_string(recorded_updates) + " end\n"))
        cut_back_to_whole_passes();
    close(record_fd);
    record_fd = -1;
    record_failed = true;
    pending.clear();
}

void write_pending()
{
    if (record_fd < 0 || pending.empty())
        return;
    if (!write_all(pending)) {
        stop_recording(errno);
        return;
    }
    record_size += static_cast<off_t>(pending.size());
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
    if (record_fd < 0)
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

[[noreturn]] void refuse(const std::string &path, const char *why, int status)
{
    std::fprintf(stderr, "vexhold: %s: %s\n", path.c_str(), why);
    std::exit(status);
}

[[noreturn]] void refuse_unwritable(const std::string &path, const char *why)
{
    refuse(path, (std::string("cannot write the recording (") + why + ")").c_str(), 1);
}

dev_t playback_device = 0;
ino_t playback_inode = 0;

void read_playback(const std::string &path)
{
    std::string error;
    if (!read_replay_script(path.c_str(), playback, error))
        refuse(path, error.c_str(), 2);
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        playback_device = st.st_dev;
        playback_inode = st.st_ino;
    }
    playing = true;
}

void open_recording(const std::string &path)
{
    record_path = path;
    // Not truncated on opening: the file may be the playback or another
    // game's recording, which are found out first. O_NONBLOCK: a FIFO
    // without a reader would wait for one forever. O_APPEND: after a failed
    // write is cut off, the end line goes right after the last whole pass.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat st;
    if (fd < 0)   // ENXIO: a FIFO nobody reads
        refuse_unwritable(path, errno == ENXIO ? "not a regular file" : std::strerror(errno));
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        refuse_unwritable(path, "not a regular file");
    if (playing && st.st_dev == playback_device && st.st_ino == playback_inode)
        refuse(path, "cannot record into the recording being played", 2);
    // The lock lasts as long as this process holds the file open.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        refuse_unwritable(path, "another game is recording into it");
    if (ftruncate(fd, 0) != 0)
        refuse_unwritable(path, std::strerror(errno));
    record_fd = fd;
    record_size = 0;
    recorded_updates = 0;
    pending = "# vexhold " VEXHOLD_VERSION " recording: vexhold-replay FILE or vexhold --play FILE\n"
              "# plays it again; '#' lines tell what the game did.\n";
    if (!write_all(pending))
        refuse_unwritable(path, std::strerror(errno));
    record_size = static_cast<off_t>(pending.size());
    pending.clear();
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
    record_failed = false;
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
        set_from_bits(input, held);
        // As in vexhold-replay: a key that goes down enters the key buffer,
        // which the game never empties.
        play_buffered = play_buffered || (held & ~key_bit_mouse);
        input.any_key = play_buffered;
    }
    if (record_fd < 0)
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
    if (record_fd >= 0)
        pending += "# " + std::to_string(updates) + " " + event + "\n";
}

void session_close()
{
    if (record_fd < 0)
        return;
    if (in_pass)
        end_pass();
    pending += std::to_string(updates) + " end\n";
    write_pending();
    if (record_fd < 0)
        return;   // stop_recording closed it
    if (close(record_fd) != 0) {
        record_failed = true;
        std::fprintf(stderr, "vexhold: %s: cannot write the recording (%s)\n",
                     record_path.c_str(), std::strerror(errno));
    }
    record_fd = -1;
}

bool session_record_failed()
{
    return record_failed;
}
