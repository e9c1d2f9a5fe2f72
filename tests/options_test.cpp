// The game's command line: what each option sets, what is refused, and that
// the bare command and unknown words leave the game as it always was.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/options.h"
#include "platform/message_text.h"

namespace {

// All that one call of the parser leaves behind: its verdict, the settings, and the text written
// to each stream.
struct parsed {
    options_result result;
    game_options options;
    std::string out, err;
};

// Takes over the stream and closes it, so the caller must not use it again. The rewind is also
// what allows reading after writing on the same stream.
std::string read_back(std::FILE *f)
{
    std::rewind(f);
    std::string text;
    // Held as an int so that a 0xff byte is not mistaken for EOF.
    for (int c; (c = std::fgetc(f)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(f);
    return text;
}

// Runs the parser as main would, with the program name put in front, and catches both streams in
// temporary files. The list is a copy, but its pointers are not: strings behind them must live
// until the call returns.
parsed parse(std::vector<const char *> args)
{
    args.insert(args.begin(), "vexhold");
    parsed p;
    std::FILE *out = std::tmpfile(), *err = std::tmpfile();
    p.result = parse_options(static_cast<int>(args.size()), args.data(), p.options, out, err);
    p.out = read_back(out);
    p.err = read_back(err);
    return p;
}

// Pins the defaults. Those for scale (0), display (-1) and music volume (-1) are values the
// command line refuses, so they can stand for "not given" without being confused with a player's
// choice.
TEST(options, bare_command_is_the_plain_game)
{
    parsed p = parse({});
    ASSERT_EQ(p.result, options_result::run);
    const platform_options &o = p.options.platform;
    EXPECT_FALSE(o.window);
    EXPECT_EQ(o.scale, 0);
    EXPECT_EQ(o.display, -1);
    EXPECT_FALSE(o.low_power);
    EXPECT_FALSE(o.quiet);
    EXPECT_TRUE(o.record_path.empty());
    EXPECT_TRUE(o.play_path.empty());
    EXPECT_TRUE(o.record_session) << "every session is kept";
    EXPECT_TRUE(p.options.data_dir.empty());
    EXPECT_EQ(o.music_volume, -1);
    EXPECT_EQ(o.speed, 0);
    EXPECT_FALSE(o.no_settings);
    EXPECT_FALSE(o.pause_on_focus_loss);
    // Joined so that one check covers both streams: a plain start prints nothing.
    EXPECT_EQ(p.out + p.err, "");
}

// A session recorded where it is told, or watched, or told to be kept
// nowhere, is not kept in the recordings folder too.
TEST(options, only_a_plain_session_is_kept)
{
    const std::vector<std::vector<const char *>> unkept = {
        {"--no-recording"}, {"--record", "r.script"}, {"--play", "p.script"},
        {"--window", "--no-recording", "--low-power"}};
    // The last list puts the option between two others, so its place on the line must not matter.
    for (const auto &args : unkept) {
        parsed p = parse(args);
        ASSERT_EQ(p.result, options_result::run) << p.err;
        EXPECT_FALSE(p.options.platform.record_session) << args[0];
        EXPECT_EQ(p.err, "");
    }
    // The other side of the rule: options that have nothing to do with recording leave it on.
    EXPECT_TRUE(parse({"--window", "--low-power"}).options.platform.record_session);
}

TEST(options, the_settings_for_one_run)
{
    parsed p = parse({"--music-volume", "0", "--speed", "50", "--no-settings", "--pause-on-focus-loss"});
    ASSERT_EQ(p.result, options_result::run) << p.err;
    // Zero is a real choice here, silence, and must stay distinct from the default of -1.
    EXPECT_EQ(p.options.platform.music_volume, 0);
    EXPECT_EQ(p.options.platform.speed, 50);
    EXPECT_TRUE(p.options.platform.no_settings);
    EXPECT_TRUE(p.options.platform.pause_on_focus_loss);
    // The upper ends of both ranges are accepted; the values just beyond them are among the
    // refused ones below.
    parsed top = parse({"--music-volume", "100", "--speed", "100"});
    EXPECT_EQ(top.options.platform.music_volume, 100);
    EXPECT_EQ(top.options.platform.speed, 100);
}

// Gives every setting a value other than its default, so an option that was read but not stored
// would fail its check.
TEST(options, each_option_sets_its_setting)
{
    parsed p = parse({"--window", "--scale", "3", "--display", "1", "--low-power", "--quiet",
                      "--record", "r.script", "--play", "p.script", "--data",
                      "/usr/share/games/vexhold"});
    ASSERT_EQ(p.result, options_result::run) << p.err;
    const platform_options &o = p.options.platform;
    EXPECT_TRUE(o.window);
    EXPECT_EQ(o.scale, 3);
    EXPECT_EQ(o.display, 1);
    EXPECT_TRUE(o.low_power);
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.record_path, "r.script");
    EXPECT_EQ(o.play_path, "p.script");
    EXPECT_EQ(p.options.data_dir, "/usr/share/games/vexhold");
    // The later option wins: --fullscreen undoes the --window before it.
    EXPECT_FALSE(parse({"--window", "--fullscreen"}).options.platform.window);
    // Both ends of the scale's range are taken.
    for (int scale : {1, 8}) {
        // Kept in a named string, because the argument list holds only a pointer into it while the
        // parser runs.
        std::string n = std::to_string(scale);
        parsed edge = parse({"--scale", n.c_str()});
        EXPECT_EQ(edge.result, options_result::run) << n << ": " << edge.err;
        EXPECT_EQ(edge.options.platform.scale, scale);
    }
}

TEST(options, unknown_arguments_are_named_and_ignored)
{
    // The known option comes last, which shows that parsing goes on past the words it does not
    // know.
    parsed p = parse({"-foo", "level2", "--quiet"});
    ASSERT_EQ(p.result, options_result::run);
    EXPECT_TRUE(p.options.platform.quiet);
    EXPECT_NE(p.err.find("'-foo'"), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("'level2'"), std::string::npos) << p.err;
}

TEST(options, help_and_version_print_and_stop)
{
    // An ordinary option in front must not stop --help from being acted on. The result is done and
    // not run, so the caller can tell that no game should start.
    parsed help = parse({"--window", "--help"});
    EXPECT_EQ(help.result, options_result::done);
    for (const char *option : {"--window", "--scale", "--display", "--low-power", "--quiet", "--record",
                               "--play", "--no-recording", "--data", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    parsed version = parse({"--version"});
    EXPECT_EQ(version.result, options_result::done);
    // The version macro is a string literal, joined to its neighbours by the compiler. The whole
    // output is compared, so an extra word would fail.
    EXPECT_EQ(version.out, "vexhold " VEXHOLD_VERSION "\n");
}

TEST(options, help_and_version_that_cannot_be_written_fail)
{
    // Calls the parser directly, since parse() supplies an output file that can be written.
    for (const char *option : {"--help", "--version"}) {
        const char *args[] = {"vexhold", option};
        game_options options;
        // On Linux /dev/full opens normally but fails each write for lack of space. Because stdio
        // buffers, that may surface only at a flush, so the parser has to check for it before it
        // returns.
        std::FILE *full = std::fopen("/dev/full", "w"), *err = std::tmpfile();
        ASSERT_TRUE(full && err);
        EXPECT_EQ(parse_options(2, args, options, full, err), options_result::unwritten)
            << option;
        std::fclose(full);
        EXPECT_EQ(read_back(err),
                  "vexhold: cannot write to standard output (No space left on device)\n")
            << option;
    }
}

// Hostile words on the command line: the message naming each is one line,
// escaped and cut, and only the usage follows it.
TEST(options, hostile_words_are_named_on_one_line)
{
    // These strings are declared ahead of the table because its argument lists keep raw pointers
    // into them.
    const std::string forged = "x\nvexhold: fake line", retitle = "\033]0;owned\007";
    const std::string huge(1 << 20, 'w');
    const struct {
        std::vector<const char *> args;
        options_result result;
        std::string told;
    } cases[] = {
        {{forged.c_str()}, options_result::run,
         "vexhold: ignoring unknown argument 'x\\nvexhold: fake line'\n"},
        {{retitle.c_str()}, options_result::run,
         "vexhold: ignoring unknown argument '\\x1b]0;owned\\x07'\n"},
        {{huge.c_str()}, options_result::run,
         "vexhold: ignoring unknown argument '" + std::string(shown_text_limit - 3, 'w') +
             "...'\n"},
        {{"--scale", "\033[2J"}, options_result::refused,
         "vexhold: --scale needs a whole number from 1 to 8, not '\\x1b[2J'\n"},
    };
    for (const auto &c : cases) {
        parsed p = parse(c.args);
        EXPECT_EQ(p.result, c.result) << c.told;
        // Takes the first line with its newline. If there is no newline, npos + 1 wraps to 0 and
        // the line comes out empty, so the comparison below fails as it should.
        std::string first = p.err.substr(0, p.err.find('\n') + 1);
        EXPECT_EQ(first, c.told);
        std::string rest = p.err.substr(first.size());
        // Unknown words leave nothing after the message, while a refused value is followed by the
        // usage. Any other text here would mean that a word had broken out of its line.
        EXPECT_TRUE(rest.empty() || rest.rfind("usage:", 0) == 0) << rest;
    }
}

// For the options with a range, the cases cover a missing value, numbers just outside and text
// after the digits. An empty value is refused too. Speed 55 lies between the accepted 50 and 100
// and is still refused, so a range check alone is not enough there.
TEST(options, bad_values_are_refused)
{
    const std::vector<std::vector<const char *>> cases = {
        {"--scale"}, {"--scale", "0"}, {"--scale", "9"}, {"--scale", "2x"},
        {"--display"}, {"--display", "-1"}, {"--display", "1x"}, {"--display", ""},
        {"--record"}, {"--play", ""}, {"--data"},
        {"--music-volume"}, {"--music-volume", "101"}, {"--music-volume", "-1"}, {"--music-volume", "5%"},
        {"--speed", "40"}, {"--speed", "55"}, {"--speed", "110"}, {"--speed", ""},
    };
    for (const auto &args : cases) {
        parsed p = parse(args);
        EXPECT_EQ(p.result, options_result::refused) << args[0];
        // The usage must follow each refusal, whichever option caused it.
        EXPECT_NE(p.err.find("usage:"), std::string::npos) << args[0];
    }
}

} // namespace
