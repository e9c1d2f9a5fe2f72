// Recording a session and playing it back: the platform's calls of a live
// session are fed to the recorder, and the recording must give back the same
// passes and the same input, through vexhold-replay's platform and through
// --play's.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/headless/headless.h"
#include "platform/record/session_record.h"
#include "shell/input.h"
#include "shell/scene.h"
#include "input_text.h"
#include "test_support.h"

namespace {

input_state keys(bool space, bool right, bool any_key, bool mouse = false, bool esc = false)
{
    input_state in{};
    in.space = space;
    in.right = right;
    in.any_key = any_key;
    in.mouse = mouse;
    in.esc = esc;
    return in;
}

// A live session: passes of these sizes (0: a pass without updates), each
// update reading the next input.
const std::vector<int> live_passes = {2, 0, 1, 3, 0, 0, 1, 4, 1};
const std::vector<input_state> live_inputs = {
    keys(false, false, false), keys(false, false, false), keys(false, false, false, true),
    // Space seen down before the library put it in the key buffer.
    keys(true, false, false),  keys(true, false, true),   keys(false, true, true),
    keys(true, true, true),    keys(false, false, true),  keys(false, false, true, false, true),
    keys(false, true, true),   keys(false, true, true),   keys(false, false, true),
};

int stop_status = -1;
void note_stop(int status)
{
    if (stop_status < 0)
        stop_status = status;
}

std::string temp_path(const char *name)
{
    return std::string(testing::TempDir()) + name;
}

// Feeds the live session to the recorder; returns what the game read.
std::vector<std::string> record_live_session(const std::string &path)
{
    platform_options options;
    options.record_path = path;
    session_configure(options, note_stop);
    std::vector<std::string> read;
    std::size_t next = 0;
    for (int size : live_passes) {
        for (int left = size; left > 0; --left) {
            EXPECT_TRUE(session_tick_pending(left));
            input_state in = live_inputs[next++];
            session_input(in);
            read.push_back(read_as_text(in));
            session_tick_done();
        }
        EXPECT_FALSE(session_tick_pending(0));
    }
    session_note("scene fake");
    session_close();
    return read;
}

std::string file_text(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The replay side: a scene that notes what each update read and the size
// of each pass.
std::vector<std::string> replay_read;
std::vector<int> replay_passes;
int updates_this_pass = 0;

void note_update()
{
    replay_read.push_back(read_as_text(input));
    ++updates_this_pass;
}
void note_draw()
{
    replay_passes.push_back(updates_this_pass);
    updates_this_pass = 0;
}
const scene noting = {"noting", [] {}, [] { return false; }, note_update, note_draw};

void replay_script_run(const replay_options &options)
{
    headless_setup();
    release_all_input();
    replay_begin(options);
    updates_this_pass = 0;
}

TEST(session_record, replay_gives_back_the_passes_and_the_input_read)
{
    std::string path = temp_path("session.script");
    std::vector<std::string> live_read = record_live_session(path);
    EXPECT_EQ(live_read[3], "Sk") << "a key down is in the key buffer for the game too";

    std::string text = file_text(path);
    replay_options options;
    std::string error;
    ASSERT_TRUE(parse_replay_script(text, options.script, error)) << error;
    EXPECT_NE(text.find("# 12 scene fake\n12 end\n"), std::string::npos) << text;
    // The key buffer filled with Space at update 3: the key alone (7, 11)
    // is no change for a replay, so OTHER is never written after it.
    std::string key_lines;
    for (const script_line &line : options.script.lines)
        if (line.kind == script_line::keys)
            key_lines += std::to_string(line.update) + " " + script_key_list(line.held) + "; ";
    EXPECT_EQ(key_lines, "2 MOUSE; 3 SPACE; 5 RIGHT; 6 SPACE RIGHT; 7 -; 8 ESC; 9 RIGHT; 11 -; ");

    replay_read.clear();
    replay_passes.clear();
    replay_script_run(options);
    while (replay_read.size() < live_read.size())
        scene_pass(noting);
    EXPECT_EQ(replay_passes, (std::vector<int>{2, 1, 3, 1, 4, 1}));
    EXPECT_EQ(replay_read, live_read);
    std::string read;
    for (const std::string &r : live_read)
        read += r + " ";
    EXPECT_EQ(read, "- - m Sk Sk Rk SRk k Ek Rk Rk k ");
}

TEST(session_record, playback_waits_for_the_recorded_pass_and_stops_at_the_end)
{
    std::string path = temp_path("played.script");
    std::vector<std::string> live_read = record_live_session(path);

    platform_options options;
    options.play_path = path;
    stop_status = -1;
    session_configure(options, note_stop);
    std::vector<int> passes;
    std::vector<std::string> read;
    int ticks = 0;
    for (int wait = 0; wait < 100 && stop_status < 0; ++wait) {
        ++ticks;   // one real tick comes
        int size = 0;
        while (session_tick_pending(ticks)) {
            input_state in = keys(false, false, false);   // nobody at the keyboard
            session_input(in);
            read.push_back(read_as_text(in));
            session_tick_done();
            --ticks;
            ++size;
        }
        if (size)
            passes.push_back(size);
    }
    EXPECT_EQ(passes, (std::vector<int>{2, 1, 3, 1, 4, 1}));
    EXPECT_EQ(read, live_read);
    EXPECT_EQ(stop_status, 0) << "the end line ends the playback";
}

TEST(session_record, a_real_esc_ends_the_playback)
{
    std::string path = temp_path("esc.script");
    record_live_session(path);
    platform_options options;
    options.play_path = path;
    stop_status = -1;
    session_configure(options, note_stop);
    ASSERT_TRUE(session_tick_pending(5));
    input_state in = keys(false, false, true, false, true);
    session_input(in);
    EXPECT_EQ(stop_status, 0);
    EXPECT_FALSE(in.esc) << "the game reads the recording, not the keyboard";
    session_configure(platform_options{}, note_stop);
}

// A disk that fills up mid-game (a file size limit here): the recording
// stops at the first failed write, says so once, and what it keeps is the
// session's beginning, ended cleanly, never a file with a hole.
TEST(session_record, a_failed_write_leaves_a_valid_beginning_of_the_session)
{
    std::string path = temp_path("full.script");
    std::vector<std::string> live_read = record_live_session(path);
    std::string whole = file_text(path);
    std::size_t header = whole.find("0 ticks");
    ASSERT_NE(header, std::string::npos) << whole;

    std::signal(SIGXFSZ, SIG_IGN);   // a write past the limit fails with EFBIG instead
    rlimit unlimited;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    // Room for: nothing after the header, part of a pass, all but the end line.
    for (std::size_t room : {header, header + 20, whole.size() - 3}) {
        rlimit small = unlimited;
        small.rlim_cur = room;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // Standard error into a pipe: a captured file would be held to the limit too.
        int told_pipe[2];
        ASSERT_EQ(pipe(told_pipe), 0);
        std::fflush(stderr);
        int saved_stderr = dup(2);
        dup2(told_pipe[1], 2);
        close(told_pipe[1]);
        record_live_session(path);
        dup2(saved_stderr, 2);
        close(saved_stderr);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
        char buf[4096];
        ssize_t n = read(told_pipe[0], buf, sizeof buf);
        close(told_pipe[0]);
        std::string told(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
        EXPECT_TRUE(session_record_failed()) << room;
        EXPECT_NE(told.find(path + ": cannot write the recording (File too large): it ends "
                                   "before update "),
                  std::string::npos)
            << told;
        EXPECT_EQ(told.find('\n'), told.size() - 1) << "told once: " << told;

        // Whole lines of the full recording, then an end line where it fitted.
        std::string kept = file_text(path);
        std::size_t end_line = kept.rfind(" end\n");
        std::string body = kept;
        long end = -1;
        if (end_line != std::string::npos) {
            std::size_t start = kept.rfind('\n', end_line) + 1;
            end = std::stol(kept.substr(start));
            body = kept.substr(0, start);
        }
        EXPECT_EQ(whole.compare(0, body.size(), body), 0) << room << ":\n" << kept;
        EXPECT_EQ(body.back(), '\n') << room;
        replay_options options;
        std::string error;
        ASSERT_TRUE(parse_replay_script(kept, options.script, error)) << error;
        if (room == whole.size() - 3) {
            EXPECT_EQ(end, 12) << "room for the end line: " << kept;
        }
        // Its replay reads what the game read, up to where it ends.
        if (end > 0) {
            replay_read.clear();
            replay_passes.clear();
            replay_script_run(options);
            while (static_cast<long>(replay_read.size()) < end)
                scene_pass(noting);
            EXPECT_EQ(replay_read,
                      std::vector<std::string>(live_read.begin(), live_read.begin() + end));
        }
    }
    std::signal(SIGXFSZ, SIG_DFL);
    session_configure(platform_options{}, note_stop);
    EXPECT_FALSE(session_record_failed()) << "a new session starts afresh";
}

} // namespace

// One game records into a file at a time: its lock keeps out every other
// lock, a reader's shared one too, and a file another holds even shared is
// refused untouched.
TEST(session_record, the_recording_is_locked_against_any_other_lock)
{
    std::string path = temp_path("locked.script");
    platform_options options;
    options.record_path = path;
    session_configure(options, note_stop);
    int other = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_SH | LOCK_NB), 0) << "a second game could record into it too";
    session_close();
    ASSERT_EQ(flock(other, LOCK_SH | LOCK_NB), 0) << "closing the recording lets it go";

    std::ofstream(path) << "kept\n";
    EXPECT_EXIT(session_configure(options, note_stop), testing::ExitedWithCode(1),
                "locked.script: cannot write the recording \\(another game is recording into it\\)");
    EXPECT_EQ(file_text(path), "kept\n");
    close(other);
}

namespace {

// Runs in a death test's child: a file size limit of `room` bytes, less
// than the header's, so the header is the first write that fails.
void configure_with_room(const platform_options &options, rlim_t room)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = room;
    setrlimit(RLIMIT_FSIZE, &limit);
    session_configure(options, note_stop);
}

} // namespace

// A recording refused at its header leaves no file the game made, and
// keeps one that was there.
TEST(session_record, a_refused_recording_removes_only_the_file_it_made)
{
    platform_options options;
    options.record_path = temp_path("r.script");
    record_live_session(options.record_path);
    std::string whole = file_text(options.record_path);
    std::size_t header = whole.find("\n0 ");
    // The limit holds the death test's capture of standard error too: room
    // for the message, not for the header.
    std::string told = "vexhold: " + options.record_path +
                       ": cannot write the recording (File too large)\n";
    ASSERT_LT(told.size(), header) << "a temporary folder with a shorter name is needed";

    std::remove(options.record_path.c_str());
    EXPECT_EXIT(configure_with_room(options, told.size()), testing::ExitedWithCode(1),
                "r.script: cannot write the recording \\(File too large\\)");
    EXPECT_NE(access(options.record_path.c_str(), F_OK), 0) << "an empty file was left behind";

    std::ofstream(options.record_path) << "kept\n";
    EXPECT_EXIT(configure_with_room(options, told.size()), testing::ExitedWithCode(1),
                "File too large");
    EXPECT_EQ(access(options.record_path.c_str(), F_OK), 0) << "the player's own file was removed";
    std::remove(options.record_path.c_str());
}

// The game's standard output or error as the recording (--record
// /dev/stdout > out.txt): the trace and the lines would write over each
// other. Refused before the file is touched.
TEST(session_record, the_standard_streams_are_no_recording)
{
    for (int stream : {1, 2}) {
        std::string path = temp_path("stream.script");
        std::ofstream(path) << "before\n";
        platform_options options;
        options.record_path = stream == 1 ? "/dev/stdout" : "/dev/stderr";
        const char *name = stream == 1 ? "output" : "error";
        EXPECT_EXIT(
            {
                int fd = open(path.c_str(), O_WRONLY | O_APPEND);
                dup2(fd, stream);
                session_configure(options, note_stop);
            },
            testing::ExitedWithCode(1), stream == 1 ? "it is the game's standard output" : "");
        std::string told = stream == 1 ? "" : "vexhold: /dev/stderr: cannot write the recording "
                                              "(it is the game's standard error)\n";
        EXPECT_EQ(file_text(path), "before\n" + told) << name;
        std::remove(path.c_str());
    }
}

// A recording's name is quoted on one line, escaped and cut, whatever it
// holds.
TEST(session_record, a_hostile_name_is_told_on_one_line)
{
    platform_options options;
    options.record_path = temp_path("no\nvexhold: fake line\033]0;owned\007/") +
                          std::string(1000, 'n') + ".script";
    EXPECT_EXIT(session_configure(options, note_stop), testing::ExitedWithCode(1),
                "vexhold: [^\n]*no\\\\nvexhold: fake line\\\\x1b]0;owned\\\\x07/n+\\.\\.\\.: "
                "cannot write the recording \\(No such file or directory\\)\n");
    options.record_path.clear();
    options.play_path = temp_path("\033[2J.script");
    EXPECT_EXIT(session_configure(options, note_stop), testing::ExitedWithCode(2),
                "vexhold: [^\n]*\\\\x1b\\[2J\\.script: cannot read it[^\n]*\n");
}
