// Messages quote names and lines from outside: whatever those hold, a
// message stays one line of bounded length with no control character in it.
#include <gtest/gtest.h>

#include <string>

#include "platform/message_text.h"

namespace {

// True when `line` is one line ending in its newline, with no other control
// character (C0, DEL, or UTF-8's C1) in it.
bool is_one_clean_line(const std::string &line)
{
    if (line.empty() || line.back() != '\n')
        return false;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        auto c = static_cast<unsigned char>(line[i]);
        auto next = static_cast<unsigned char>(line[i + 1]);
        if (c < 0x20 || c == 0x7f || (c == 0xc2 && next >= 0x80 && next < 0xa0))
            return false;
    }
    return true;
}

TEST(message_text, outside_text_is_shown_escaped_and_cut)
{
    const std::string long_name(10 << 20, 'x');
    const struct {
        const char *what;
        std::string text, shown;
    } cases[] = {
        {"plain", "bmp/font.pcx", "bmp/font.pcx"},
        {"UTF-8 kept", "m\xc3\xbcsic/\xe2\x99\xaa.xm", "m\xc3\xbcsic/\xe2\x99\xaa.xm"},
        {"a forged line", "/x\nvexhold: fake line", "/x\\nvexhold: fake line"},
        {"retitle", "\033]0;owned\007", "\\x1b]0;owned\\x07"},
        {"clear", "\033[2J\r\t", "\\x1b[2J\\r\\t"},
        {"DEL", "a\177b", "a\\x7fb"},
        {"C1 control in UTF-8", "\xc2\x9b" "2J", "\\u009b2J"},
        {"bytes that are no UTF-8", "\x9b\xff\xc0\xaf", "\\x9b\\xff\\xc0\\xaf"},
        {"a character cut short", "\xe2\x99", "\\xe2\\x99"},
        {"exactly the limit", std::string(shown_text_limit, 'y'),
         std::string(shown_text_limit, 'y')},
        {"10 MB", long_name, std::string(shown_text_limit - 3, 'x') + "..."},
        // An escape is never cut in half: the cut falls before it.
        {"cut at an escape", std::string(shown_text_limit - 4, 'z') + "\033\033",
         std::string(shown_text_limit - 4, 'z') + "..."},
        {"cut at a character", std::string(shown_text_limit - 4, 'z') + "\xe2\x99\xaa\xe2\x99\xaa",
         std::string(shown_text_limit - 4, 'z') + "..."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(shown_text(c.text), c.shown) << c.what;
        std::string line = message_line(c.text);
        EXPECT_TRUE(is_one_clean_line(line)) << c.what << ": " << line.substr(0, 300);
        EXPECT_LE(line.size(), message_line_limit + 1) << c.what;
    }
}

TEST(message_text, a_message_is_one_line_of_its_own_words)
{
    // The sound error's own line break becomes a space; trailing ones go.
    EXPECT_EQ(message_line("Error initialising sound system\nno device\n"),
              "vexhold: Error initialising sound system no device\n");
    EXPECT_EQ(message_line("line 3: bad\r", "vexhold-replay"), "vexhold-replay: line 3: bad\\r\n");
    // A message built whole from outside words is cut, however it was built.
    std::string line = message_line(std::string(1 << 20, '\033'));
    EXPECT_TRUE(is_one_clean_line(line));
    EXPECT_EQ(line.size(), message_line_limit + 1);
    EXPECT_EQ(line.substr(line.size() - 4), "...\n");
}

} // namespace
