// The replay script parser: what it takes and what it refuses.
#include <gtest/gtest.h>

#include "platform/message_text.h"
#include "platform/record/replay_script.h"

namespace {

TEST(replay_script, reads_keys_snaps_ticks_idle_passes_and_comments)
{
    replay_script s;
    std::string error;
    ASSERT_TRUE(parse_replay_script("# a route\n\n0 RIGHT SPACE  # jump\n5 -\n5 snap\n"
                                    "7 ticks 3\n9 ESC UP DOWN LEFT OTHER MOUSE\n"
                                    "9 idle 4\n10 PAD_LEFT PAD_RIGHT PAD_UP PAD_DOWN PAD_A "
                                    "PAD_START PAD_BACK SPACE\n12 end\n# closed\n",
                                    s, error))
        << error;
    ASSERT_EQ(s.lines.size(), 8u);
    // The keys of one line are joined as bits in held, whatever their order, and a lone "-" gives
    // 0, no key down.
    EXPECT_EQ(s.lines[0].held, key_bit_right | key_bit_space);
    EXPECT_EQ(s.lines[0].line_number, 3);
    EXPECT_EQ(s.lines[1].held, 0u);
    // Two lines may share an update, here 5 for the key line and the snap; only going back to a
    // lower one is refused.
    EXPECT_EQ(s.lines[2].kind, script_line::snap);
    EXPECT_EQ(s.lines[3].per_pass, 3);
    EXPECT_EQ(s.lines[4].held, key_bit_esc | key_bit_up | key_bit_down | key_bit_left |
                                   key_bit_other | key_bit_mouse);
    EXPECT_EQ(s.lines[5].kind, script_line::idle);
    EXPECT_EQ(s.lines[5].idle_passes, 4);
    EXPECT_EQ(s.lines[6].held, key_bit_pad_left | key_bit_pad_right | key_bit_pad_up |
                                   key_bit_pad_down | key_bit_pad_a | key_bit_pad_start |
                                   key_bit_pad_back | key_bit_space);
    EXPECT_EQ(s.lines[7].kind, script_line::end);
    EXPECT_EQ(s.lines[7].update, 12);
}

TEST(replay_script, malformed_lines_are_refused_with_their_number)
{
    // Key names must match in case, "-" cannot be mixed with keys, and a comment after the end
    // line is accepted while a further entry is not. 999999999999 does not fit in 32 bits and must
    // still be reported as over the limit, not wrap round to a valid count.
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"0 RIGHT\nx LEFT\n", "line 2: 'x' is not an update number"},
        {"-1 LEFT\n", "line 1: '-1' is not an update number"},
        {"5 LEFT\n3 RIGHT\n", "line 2: updates must come in ascending order"},
        {"0 JUMP\n", "line 1: unknown key 'JUMP'"},
        {"0 left\n", "line 1: unknown key 'left'"},
        {"0\n", "line 1: a key list, 'snap', 'ticks N', 'idle N' or 'end' must follow"},
        {"0 idle 0\n", "line 1: 'idle' needs one count of 1 or more"},
        {"0 idle\n", "line 1: 'idle' needs one count of 1 or more"},
        {"0 pad_a\n", "line 1: unknown key 'pad_a'"},
        {"0 end 5\n", "line 1: 'end' takes nothing after it"},
        {"9 end\n# over\n9 -\n", "line 3: nothing may follow the 'end' line"},
        {"0 ticks 0\n", "line 1: 'ticks' needs one count of 1 or more"},
        {"0 ticks\n", "line 1: 'ticks' needs one count of 1 or more"},
        {"0 ticks 2 3\n", "line 1: 'ticks' needs one count of 1 or more"},
        {"0 idle 2 extra\n", "line 1: 'idle' needs one count of 1 or more"},
        {"0 ticks 1000000001\n", "line 1: 'ticks' count over 1000000000"},
        {"0 idle 999999999999\n", "line 1: 'idle' count over 1000000000"},
        {"0 snap now\n", "line 1: 'snap' takes nothing after it"},
        {"0 - LEFT\n", "line 1: unknown key '-'"},
        // Outside words are quoted escaped and cut (see message_text.h).
        {"\033]0;owned\007 LEFT\n", "line 1: '\\x1b]0;owned\\x07' is not an update number"},
        {"0 LEFT\n1 \033[2J\n", "line 2: unknown key '\\x1b[2J'"},
    };
    for (auto c : cases) {
        replay_script s;
        std::string error;
        EXPECT_FALSE(parse_replay_script(c.text, s, error)) << c.text;
        // rfind from position 0 can match only at the start, so a message may go on after the
        // expected words.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
    // A line of 10 MB is named by its first words only.
    replay_script s;
    std::string error;
    // 10 << 20 gives 10,485,760 digits, and the x behind them makes the word no number. The
    // quotation is cut long before that x, so shown_text of the digits alone gives the same words.
    EXPECT_FALSE(parse_replay_script("0 -\n" + std::string(10 << 20, '7') + "x LEFT\n", s, error));
    EXPECT_EQ(error, "line 2: '" + shown_text(std::string(10 << 20, '7')) + "' is not an update number");
    // The fixed words around the quotation take 34 characters, so 40 leaves a little room, while a
    // message that grew with the input would fail.
    EXPECT_LT(error.size(), shown_text_limit + 40);
}

} // namespace
