// Script syntax, one command a line ('#' starts a comment):
//   T KEY...     from update T on exactly these keys are held ('-' for none)
//   T snap       keep the first frame shown after update T
//   T ticks N    from update T on every pass runs N updates
//   T idle N     before update T, N passes find no tick due (a loop that
//                outruns the clock); waiting for a tick ends them at once
//   T end        the recording ends: update T and later never run
// Keys: ESC SPACE LEFT RIGHT UP DOWN OTHER (a key with a character) MOUSE
// (the left button), and a gamepad: PAD_LEFT PAD_RIGHT PAD_UP PAD_DOWN (the
// stick pushed all the way), PAD_A (the first button), PAD_START, PAD_BACK.
// Past the last line the last keys stay held and passes keep their size.
#include "platform/record/replay_script.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/file_bytes.h"
#include "platform/message_text.h"

namespace {

// The names of the keys after the game's six, in the order of their bits.
const char *const more_key_names[] = {
    "OTHER",  "MOUSE", "PAD_LEFT", "PAD_RIGHT", "PAD_UP", "PAD_DOWN", "PAD_A", "PAD_START",
    "PAD_BACK",
};
const int script_key_count = game_key_count + sizeof more_key_names / sizeof more_key_names[0];
static_assert(key_bit_other == 1u << game_key_count && key_bit_pad_back == 1u << (script_key_count - 1),
              "one name for each key bit, in bit order");

const char *script_key_name(int index)
{
    return index < game_key_count ? game_keys[index].script_name
                                  : more_key_names[index - game_key_count];
}

// More passes or updates than any session could have (years of ticks): a
// larger count is damage, and the sums of counts stay far from overflow.
const long max_count = 1000000000;

// A whole non-negative decimal number, nothing else.
bool read_count(const std::string &word, long &value)
{
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos ||
        word.size() > 12)
        return false;
    errno = 0;
    value = std::strtol(word.c_str(), nullptr, 10);
    return errno == 0;
}

bool fail(std::string &error, int line_number, const std::string &why)
{
    error = "line " + std::to_string(line_number) + ": " + why;
    return false;
}

} // namespace

namespace {

// The last line of `kind` at or before `update`, reading on from `next`;
// null when there is none among the lines read now.
const script_line *last_up_to(const replay_script &script, std::size_t &next, long update,
                              script_line::kind_t kind)
{
    const script_line *last = nullptr;
    for (; next < script.lines.size() && script.lines[next].update <= update; ++next)
        if (script.lines[next].kind == kind)
            last = &script.lines[next];
    return last;
}

} // namespace

unsigned script_keys_at(const replay_script &script, script_position &at, long update)
{
    if (const script_line *line = last_up_to(script, at.next_keys, update, script_line::keys))
        at.held = line->held;
    return at.held;
}

long script_pass_size_at(const replay_script &script, script_position &at, long update)
{
    if (const script_line *line = last_up_to(script, at.next_ticks, update, script_line::ticks))
        at.per_pass = line->per_pass;
    return at.per_pass;
}

long script_idle_passes_up_to(const replay_script &script, script_position &at, long update)
{
    long passes = 0;
    for (; at.next_idle < script.lines.size() && script.lines[at.next_idle].update <= update;
         ++at.next_idle)
        if (script.lines[at.next_idle].kind == script_line::idle)
            passes += script.lines[at.next_idle].idle_passes;
    return passes;
}

long script_end(const replay_script &script)
{
    if (!script.lines.empty() && script.lines.back().kind == script_line::end)
        return script.lines.back().update;
    return -1;
}

std::string script_key_list(unsigned held)
{
    std::string list;
    for (int i = 0; i < script_key_count; ++i)
        if (held & 1u << i)
            list += (list.empty() ? "" : " ") + std::string(script_key_name(i));
    return list.empty() ? "-" : list;
}

bool parse_replay_script(const std::string &text, replay_script &script, std::string &error)
{
    std::istringstream in(text);
    std::string raw;
    int line_number = 0;
    long last_update = 0;
    bool ended = false;
    script.lines.clear();
    while (std::getline(in, raw)) {
        ++line_number;
        std::istringstream words(raw.substr(0, raw.find('#')));
        std::string first;
        if (!(words >> first))
            continue;
        if (ended)
            return fail(error, line_number, "nothing may follow the 'end' line");
        script_line line{};
        line.line_number = line_number;
        if (!read_count(first, line.update))
            return fail(error, line_number, "'" + shown_text(first) + "' is not an update number");
        if (line.update < last_update)
            return fail(error, line_number, "updates must come in ascending order");
        last_update = line.update;

        std::vector<std::string> rest;
        for (std::string w; words >> w;)
            rest.push_back(w);
        if (rest.empty())
            return fail(error, line_number,
                        "a key list, 'snap', 'ticks N', 'idle N' or 'end' must follow");
        if (rest[0] == "snap") {
            if (rest.size() != 1)
                return fail(error, line_number, "'snap' takes nothing after it");
            line.kind = script_line::snap;
        } else if (rest[0] == "ticks" || rest[0] == "idle") {
            bool ticks = rest[0] == "ticks";
            long &count = ticks ? line.per_pass : line.idle_passes;
            if (rest.size() != 2 || !read_count(rest[1], count) || count < 1)
                return fail(error, line_number, "'" + shown_text(rest[0]) + "' needs one count of 1 or more");
            if (count > max_count)
                return fail(error, line_number,
                            "'" + rest[0] + "' count over " + std::to_string(max_count));
            line.kind = ticks ? script_line::ticks : script_line::idle;
        } else if (rest[0] == "end") {
            if (rest.size() != 1)
                return fail(error, line_number, "'end' takes nothing after it");
            line.kind = script_line::end;
            ended = true;
        } else if (rest.size() == 1 && rest[0] == "-") {
            line.kind = script_line::keys;
        } else {
            line.kind = script_line::keys;
            for (const std::string &w : rest) {
                unsigned bit = 0;
                for (int i = 0; i < script_key_count; ++i)
                    if (w == script_key_name(i))
                        bit = 1u << i;
                if (!bit)
                    return fail(error, line_number,
                                "unknown key '" + shown_text(w) + "' (keys: " +
                                    script_key_list((1u << script_key_count) - 1) + ", or -)");
                line.held |= bit;
            }
        }
        script.lines.push_back(line);
    }
    return true;
}

bool read_replay_script(const char *path, replay_script &script, std::string &error)
{
    std::vector<unsigned char> bytes;
    const char *why = nullptr;
    if (!read_file_bytes(path, bytes, max_script_bytes, &why)) {
        error = std::string("cannot read it (") + why + ")";
        return false;
    }
    if (!parse_replay_script(std::string(bytes.begin(), bytes.end()), script, error))
        return false;
    // An empty file (or /dev/null's copy) would run with no input at all.
    if (script.lines.empty()) {
        error = "holds no line of input: not a script or recording";
        return false;
    }
    return true;
}
