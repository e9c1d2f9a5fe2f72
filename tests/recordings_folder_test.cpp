// Every session kept in the player's recordings folder: the names, which
// old ones go, and the folder as the game finds it (made, full, held by
// another game, not a folder at all).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/record/recordings_folder.h"
#include "platform/record/session_record.h"

namespace fs = std::filesystem;

namespace {

// The name of the nth session of an afternoon, a minute apart.
std::string old_name(int n)
{
    return recording_file_name({2025, 6, 1, 12 + n / 60, n % 60, 5, 0}, 1);
}

TEST(recordings_folder, names_sort_as_the_starts_do)
{
    EXPECT_EQ(recording_file_name({2026, 12, 18, 6, 30, 5, 7}, 1), "2026-12-18T06-30-05-007.script");
    EXPECT_EQ(recording_file_name({2026, 12, 18, 6, 30, 5, 7}, 2), "2026-12-18T06-30-05-007_2.script");
    // Each later than the one before: by a millisecond, a counter, a year.
    const std::vector<std::string> in_order = {
        recording_file_name({2026, 9, 30, 23, 59, 59, 999}, 1),
        recording_file_name({2026, 10, 1, 0, 0, 0, 0}, 1),
        recording_file_name({2026, 10, 1, 0, 0, 0, 1}, 1),
        recording_file_name({2026, 10, 1, 0, 0, 0, 1}, 2),
        recording_file_name({2026, 10, 1, 0, 0, 0, 1}, 10),
        recording_file_name({2027, 1, 1, 0, 0, 0, 0}, 1),
    };
    for (std::size_t kept = 0; kept < in_order.size(); ++kept) {
        std::vector<std::string> shuffled(in_order.rbegin(), in_order.rend());
        std::vector<std::string> oldest(in_order.begin(), in_order.end() - long(kept));
        EXPECT_EQ(recordings_to_remove(shuffled, kept), oldest) << kept << " kept";
    }
}

TEST(recordings_folder, only_recordings_past_the_newest_are_chosen)
{
    const std::vector<std::string> not_recordings = {
        "mine.script", "2026-12-18T06-30-05-123.script.bak", "2026-12-18T06-30-05-12.script",
        "2026-12-18T06-30-05-123_0.script", "2026-12-18T06-30-05-123_.script",
        "2026-12-18T06-30-05-123_x.script", "2026-12-18 06-30-05-123.script", ".script", ""};
    EXPECT_TRUE(recordings_to_remove(not_recordings, 0).empty());

    std::vector<std::string> folder = not_recordings;
    for (int n = 0; n < 23; ++n)
        folder.push_back(old_name(n));
    std::reverse(folder.begin(), folder.end());
    EXPECT_EQ(recordings_to_remove(folder, 20),
              (std::vector<std::string>{old_name(0), old_name(1), old_name(2)}));
    // 20 recordings: all stay.
    folder.erase(std::remove_if(folder.begin(), folder.end(),
                                [](const std::string &name) {
                                    return name == old_name(0) || name == old_name(1) ||
                                           name == old_name(2);
                                }),
                 folder.end());
    EXPECT_TRUE(recordings_to_remove(folder, 20).empty());
}

// A folder of its own under the test's temporary folder.
std::string fresh_folder()
{
    std::string pattern = std::string(testing::TempDir()) + "recordings.XXXXXX";
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    return pattern;
}

std::vector<std::string> names_in(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void touch(const std::string &path)
{
    std::ofstream(path) << "0 end\n";
}

// The folder made (private) below a home that is there; the newest 20
// recordings stay, with this session's among them, and so do another
// game's recording however old and the player's own files.
TEST(recordings_folder, a_session_is_kept_and_old_ones_go_unless_held)
{
    std::string home = fresh_folder();
    std::string folder = home + "/.local/state/vexhold/recordings";
    fs::create_directories(folder);
    for (int n = 0; n < 22; ++n)
        touch(folder + "/" + old_name(n));
    touch(folder + "/mine.script");
    // Another game, still running, records into the oldest.
    int other = open((folder + "/" + old_name(0)).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

    testing::internal::CaptureStderr();
    record_session_into(folder, home);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::vector<std::string> names = names_in(folder);
    session_close();
    std::vector<std::string> kept = {old_name(0)};   // held
    for (int n = 3; n < 22; ++n)
        kept.push_back(old_name(n));
    ASSERT_EQ(names.size(), kept.size() + 2);
    std::string own = names[names.size() - 2];   // the newest, before mine.script
    kept.push_back(own);
    kept.push_back("mine.script");
    EXPECT_EQ(names, kept);
    EXPECT_TRUE(recordings_to_remove({own}, 0) == std::vector<std::string>{own})
        << own << " is not named as a recording";
    std::ifstream in(folder + "/" + own);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.rfind("# vexhold ", 0), 0u) << first;
    close(other);

    // From nothing: the folders made, private to the player.
    std::string bare = fresh_folder();
    std::string made = bare + "/state/vexhold/recordings";
    record_session_into(made, "");
    session_close();
    EXPECT_EQ(names_in(made).size(), 1u);
    struct stat st;
    ASSERT_EQ(stat((bare + "/state").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Where the folder cannot be (a file in its place, a home that is not
// there), one line says so and nothing is recorded; the game plays on.
TEST(recordings_folder, a_folder_that_cannot_be_made_costs_one_line)
{
    std::string home = fresh_folder();
    touch(home + "/.local");
    struct {
        std::string folder, made_below, told;
    } cases[] = {
        {home + "/.local/state/vexhold/recordings", home, "/.local is not a folder"},
        {home + "/gone/.local/state/vexhold/recordings", home + "/gone", "there is no such folder"},
    };
    for (const auto &c : cases) {
        testing::internal::CaptureStderr();
        record_session_into(c.folder, c.made_below);
        std::string err = testing::internal::GetCapturedStderr();
        session_close();
        EXPECT_NE(err.find(c.told), std::string::npos) << err;
        EXPECT_NE(err.find("this session is not recorded"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(session_record_failed());
    }
    EXPECT_FALSE(fs::exists(home + "/gone"));
}

// Runs in a death test's child: a session kept automatically whose disk
// fills after the header; exits 0 unless the failure counts against the game.
void keep_a_session_on_a_full_disk(const std::string &folder)
{
    std::signal(SIGXFSZ, SIG_IGN);
    record_session_into(folder, "");
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 200;   // the header fits, the rest not
    setrlimit(RLIMIT_FSIZE, &limit);
    for (int pass = 0; pass < 40; ++pass) {
        EXPECT_TRUE(session_tick_pending(1));
        input_state in{};
        in.right = pass % 2;
        session_input(in);
        session_tick_done();
        EXPECT_FALSE(session_tick_pending(0));
    }
    session_close();
    std::exit(session_record_failed() ? 1 : 0);
}

// A full disk ends the kept recording with its line, as --record's, but
// nobody asked for it: the game's status stays its own.
TEST(recordings_folder, a_kept_recording_that_fails_leaves_the_status_alone)
{
    std::string folder = fresh_folder();
    EXPECT_EXIT(keep_a_session_on_a_full_disk(folder), testing::ExitedWithCode(0),
                "cannot write the recording \\(File too large\\)");
}

} // namespace
