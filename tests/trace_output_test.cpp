// The trace when nobody reads it: the game's platform drops lines instead of
// waiting, and a reader that left costs the trace, not the game.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/trace_output.h"

namespace {

// Points standard output at the write end of a small pipe for one test.
struct stdout_into_pipe {
    int read_end = -1;
    int saved_stdout = -1;

    // Four pages by default: full within two thousand lines.
    explicit stdout_into_pipe(int size = 16384)
    {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        EXPECT_EQ(fcntl(fds[1], F_SETPIPE_SZ, size), size);
        read_end = fds[0];
        std::fflush(stdout);
        saved_stdout = dup(STDOUT_FILENO);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
    }
    ~stdout_into_pipe()
    {
        dup2(saved_stdout, STDOUT_FILENO);
        close(saved_stdout);
        if (read_end >= 0)
            close(read_end);
        trace_set_nonblocking(false);
        std::signal(SIGPIPE, SIG_DFL);   // non-blocking mode ignored it
    }
    std::string drain()
    {
        fcntl(read_end, F_SETFL, O_NONBLOCK);
        std::string text;
        char buf[4096];
        for (ssize_t n; (n = read(read_end, buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<std::size_t>(n));
        return text;
    }
    void reader_leaves()
    {
        close(read_end);
        read_end = -1;
    }
};

// Every line read back is whole and in order: "line N" with N rising by one.
int whole_lines_in_order(const std::string &text, int first)
{
    int expected = first;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            return -1;
        if (text.compare(at, end - at, "line " + std::to_string(expected)) != 0)
            return -1;
        ++expected;
        at = end + 1;
    }
    return expected - first;
}

TEST(trace_output, a_full_pipe_drops_whole_lines_and_the_note_counts_them)
{
    stdout_into_pipe out;
    trace_set_quiet(false);
    trace_set_nonblocking(true);
    for (int i = 0; i < 5000; ++i)
        platform_trace(("line " + std::to_string(i)).c_str());   // never waits
    long dropped = trace_dropped_lines();
    int written = whole_lines_in_order(out.drain(), 0);
    ASSERT_GT(written, 100) << "the pipe took what fitted";
    EXPECT_EQ(written + dropped, 5000);
    EXPECT_GT(dropped, 0);

    // Room again: the next line goes whole, nothing more is dropped.
    platform_trace("line 0");
    EXPECT_EQ(out.drain(), "line 0\n");
    EXPECT_EQ(trace_dropped_lines(), dropped);

    testing::internal::CaptureStderr();
    trace_report_dropped();
    std::string note = testing::internal::GetCapturedStderr();
    EXPECT_EQ(note, "vexhold: " + std::to_string(dropped) +
                        " trace lines not written: standard output was not read fast enough\n");
    EXPECT_EQ(trace_dropped_lines(), 0);
}

TEST(trace_output, a_reader_that_keeps_up_loses_nothing)
{
    stdout_into_pipe out;
    trace_set_quiet(false);
    trace_set_nonblocking(true);
    std::string read_back;
    for (int i = 0; i < 5000; ++i) {
        platform_trace(("line " + std::to_string(i)).c_str());
        if (i % 50 == 49)
            read_back += out.drain();
    }
    read_back += out.drain();
    EXPECT_EQ(whole_lines_in_order(read_back, 0), 5000);
    EXPECT_EQ(trace_dropped_lines(), 0);
}

TEST(trace_output, a_reader_that_left_ends_the_trace_not_the_process)
{
    stdout_into_pipe out;
    trace_set_quiet(false);
    trace_set_nonblocking(true);   // ignores SIGPIPE from here on
    platform_trace("line 0");
    EXPECT_EQ(out.drain(), "line 0\n");
    out.reader_leaves();
    for (int i = 1; i <= 3; ++i)
        platform_trace(("line " + std::to_string(i)).c_str());
    EXPECT_EQ(trace_dropped_lines(), 3);
    testing::internal::CaptureStderr();
    trace_report_dropped();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vexhold: 3 trace lines not written: standard output was closed\n");
}

TEST(trace_output, a_stdout_that_fails_is_told_by_its_error_not_as_closed)
{
    std::fflush(stdout);
    int saved_stdout = dup(STDOUT_FILENO);
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    dup2(full, STDOUT_FILENO);
    close(full);
    trace_set_quiet(false);
    trace_set_nonblocking(true);
    platform_trace("line 0");
    platform_trace("line 1");
    testing::internal::CaptureStderr();
    trace_report_dropped();
    std::string note = testing::internal::GetCapturedStderr();
    dup2(saved_stdout, STDOUT_FILENO);
    close(saved_stdout);
    trace_set_nonblocking(false);
    std::signal(SIGPIPE, SIG_DFL);
    EXPECT_EQ(note, "vexhold: 2 trace lines not written: cannot write to standard output "
                    "(No space left on device)\n");
}

TEST(trace_output, a_one_page_pipe_takes_lines_while_it_has_room)
{
    // poll calls such a pipe full as soon as one line is in it.
    stdout_into_pipe out(4096);
    trace_set_quiet(false);
    trace_set_nonblocking(true);
    for (int i = 0; i < 100; ++i)
        platform_trace(("line " + std::to_string(i)).c_str());
    EXPECT_EQ(whole_lines_in_order(out.drain(), 0), 100);
    EXPECT_EQ(trace_dropped_lines(), 0);
}

TEST(trace_output, quiet_writes_nothing_and_drops_nothing)
{
    stdout_into_pipe out;
    trace_set_nonblocking(true);
    trace_set_quiet(true);
    platform_trace("line 0");
    trace_set_quiet(false);
    EXPECT_EQ(out.drain(), "");
    EXPECT_EQ(trace_dropped_lines(), 0);
}

} // namespace
