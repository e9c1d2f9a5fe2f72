// The generator's handling of its text sources: faults are refused with the
// file and line, and the real sources always give the same bytes.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "generate.hpp"
#include "source_error.hpp"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so callers that compare two files must also check the size.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the file is
// complete before the generator opens it.
void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh folder per test, removed afterwards.
class scratch_dir : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Parameterised tests have slashes in both names, which would make nested folders. With
        // them replaced, a fault case gets a flat name such as
        // faults_malformed_source_is_refused_naming_file_and_line_0, different for each case.
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("vexhold-music-" + name);
        // A run that was killed never reached TearDown, so whatever it left is cleared before the
        // folder is made.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

// Copies a fixture, replacing line `line` (1-based) with `text`.
void copy_with_line(const fs::path& from, const fs::path& to, int line, const std::string& text) {
    std::istringstream in(read_file(from));
    std::string out, current;
    // Replacing a line, never adding or dropping one, keeps the numbers of the lines after it. A
    // number past the end of the fixture changes nothing, so the fixtures must stay long enough
    // for the table of faults.
    for (int number = 1; std::getline(in, current); ++number) out += (number == line ? text : current) + "\n";
    write_file(to, out);
}

// One way to break a valid fixture. The line number serves twice: it picks the line to replace and
// it is the line the error must name.
struct fault {
    const char* file;  // which fixture is broken
    int line;
    const char* text;
    const char* message;  // a fragment of the expected message
};

// Found by googletest through the argument's type; without it a failing case would be shown as the
// raw bytes of the struct. The first fault prints as song.txt:4 'bpm 0'.
void PrintTo(const fault& f, std::ostream* out) { *out << f.file << ":" << f.line << " '" << f.text << "'"; }

// Takes the parameter interface alone, because scratch_dir already brings in testing::Test;
// TestWithParam would bring in a second copy of it.
class malformed_source : public scratch_dir, public ::testing::WithParamInterface<fault> {};

const fs::path fixture_dir = MUSIC_FIXTURE_DIR;

// The baseline for the faults below: the untouched pair is accepted, so a refusal there comes from
// the one replaced line.
TEST(fixture, is_valid) {
    EXPECT_NO_THROW(xmgen::generate_module((fixture_dir / "instruments.txt").string(),
                                           (fixture_dir / "song.txt").string()));
}

TEST_P(malformed_source, is_refused_naming_file_and_line) {
    const fault f = GetParam();
    for (const char* name : {"instruments.txt", "song.txt"}) {
        // Only the named file is broken. The other is copied as it is, so the generator finds a
        // complete pair in the scratch folder.
        if (std::string(name) == f.file)
            copy_with_line(fixture_dir / name, dir / name, f.line, f.text);
        else
            fs::copy_file(fixture_dir / name, dir / name);
    }
    try {
        xmgen::generate_module((dir / "instruments.txt").string(), (dir / "song.txt").string());
        // Reached only when nothing was thrown. An exception of another type is not caught here,
        // and googletest reports it as a failure.
        FAIL() << "accepted";
    } catch (const xmgen::source_error& error) {
        const std::string where = (dir / f.file).string() + ":" + std::to_string(f.line) + ": ";
        const std::string message = error.what();
        // A search that may only match at position 0, which makes it a test of the prefix: the
        // message must begin with the path and, for the first fault, ":4: ".
        EXPECT_EQ(message.rfind(where, 0), 0u) << message;
        EXPECT_NE(message.find(f.message), std::string::npos) << message;
    }
}

// Each text is a whole replacement line and each message only a fragment, so the wording around it
// can change freely. The line numbers and names fit the present fixtures: after editing one of
// those, check every entry for that file.
INSTANTIATE_TEST_SUITE_P(
    faults, malformed_source,
    ::testing::Values(
        // song header
        fault{"song.txt", 4, "bpm 0", "bpm"},
        fault{"song.txt", 3, "speed 40", "speed"},
        fault{"song.txt", 5, "restart 3", "restart"},
        fault{"song.txt", 7, "instruments tone flute", "flute"},
        fault{"song.txt", 8, "order a c", "'c'"},
        fault{"song.txt", 2, "tempo 4", "unknown setting"},
        // rows and cells
        fault{"song.txt", 11, "H-4 01 .. ... | ... .. .. ...", "bad note"},
        fault{"song.txt", 11, "E#4 01 .. ... | ... .. .. ...", "bad note"},
        fault{"song.txt", 11, "C-8 01 .. ... | ... .. .. ...", "bad note"},
        fault{"song.txt", 11, "C-4 01 .. ...", "row has 1 cells"},
        fault{"song.txt", 11, "C-4 03 .. ... | ... .. .. ...", "instrument number"},
        fault{"song.txt", 11, "C-4 01 65 ... | ... .. .. ...", "volume"},
        fault{"song.txt", 11, "C-4 01 .. F00 | ... .. .. ...", "F00"},
        fault{"song.txt", 11, "C-4 01 .. D1A | ... .. .. ...", "decimal"},
        fault{"song.txt", 11, "C-4 01 .. A0 | ... .. .. ...", "bad effect"},
        fault{"song.txt", 11, "C-4 01 .. | ... .. .. ...", "NOTE INS VOL FX"},
        // instruments
        fault{"instruments.txt", 3, "  wave fuzz", "unknown wave kind"},
        fault{"instruments.txt", 3, "  wave pulse width=0.5", "no parameter 'width'"},
        fault{"instruments.txt", 3, "  wave pulse duty=1.5", "duty"},
        fault{"instruments.txt", 3, "  wave saw harmonics=2.5", "harmonics"},
        fault{"instruments.txt", 5, "  envelope 0:0 2:70", "envelope level"},
        fault{"instruments.txt", 5, "  envelope 0:0 10:64 5:40", "rise"},
        fault{"instruments.txt", 6, "  sustain 3", "sustain"},
        fault{"instruments.txt", 4, "  volume loud", "volume"},
        fault{"instruments.txt", 2, "instrument tone extra", "takes 1 value"},
        fault{"instruments.txt", 8, "instrument tone", "defined twice"}));

// The command-line tool as the build runs it.
int run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }

// The argument order is instruments, song, output. The quotes keep a path with spaces together as
// one shell word.
std::string generator_command(const fs::path& instruments, const fs::path& song, const fs::path& out) {
    return std::string(XMGEN_PATH) + " '" + instruments.string() + "' '" + song.string() + "' '" +
           out.string() + "'";
}

class generator_tool : public scratch_dir {};

TEST_F(generator_tool, refuses_a_fault_with_message_and_status_and_writes_nothing) {
    copy_with_line(fixture_dir / "song.txt", dir / "song.txt", 12, "E-4 01 48 A02 | C-4 9 .. ...");
    const fs::path out = dir / "out.xm";
    const std::string command = generator_command(fixture_dir / "instruments.txt", dir / "song.txt", out);
    // popen passes on standard output only, so standard error is joined to it to catch the
    // message.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // Called after the pipe is read to its end, so the tool cannot block on a full pipe. It waits
    // for the tool to exit and returns its wait status, which is nonzero for a failing exit code
    // and for death by a signal.
    const int status = pclose(pipe);
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find((dir / "song.txt").string() + ":12:"), std::string::npos) << output;
    // The folder was empty before the test, so a file here could only have come from the refused
    // run.
    EXPECT_FALSE(fs::exists(out));
}

// Runs the tool in two separate processes on the same sources, so anything that varies from one
// process to the next would show up in the bytes.
TEST_F(generator_tool, gives_identical_bytes_on_every_run) {
    const fs::path sources = MUSIC_SOURCE_DIR;
    for (const char* track : {"c1", "c2", "c3", "d"}) {
        const fs::path song = sources / (std::string(track) + ".txt");
        const fs::path first = dir / "first.xm", second = dir / "second.xm";
        ASSERT_EQ(run(generator_command(sources / "instruments.txt", song, first)), 0) << track;
        ASSERT_EQ(run(generator_command(sources / "instruments.txt", song, second)), 0) << track;
        const std::string bytes = read_file(first);
        // Two unreadable files would compare as equal empty strings; the size check rules that
        // out.
        EXPECT_GT(bytes.size(), 336u) << track;
        // Compared inside EXPECT_TRUE so that a difference prints the track's name and not two
        // whole binary modules.
        EXPECT_TRUE(bytes == read_file(second)) << track << " differs between runs";
    }
}

}  // namespace
