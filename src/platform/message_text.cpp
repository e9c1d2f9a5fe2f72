#include "platform/message_text.h"

#include <cstdio>

namespace {

const char hex_digits[] = "0123456789abcdef";

std::string hex_escape(const char *prefix, unsigned value)
{
    return prefix + std::string{hex_digits[value >> 4 & 15], hex_digits[value & 15]};
}

// The length of the well-formed UTF-8 character at `at` (2 to 4), or 0.
std::size_t utf8_length(const std::string &text, std::size_t at, unsigned &code)
{
    auto lead = static_cast<unsigned char>(text[at]);
    std::size_t n = lead >= 0xc2 && lead <= 0xdf   ? 2
                    : lead >= 0xe0 && lead <= 0xef ? 3
                    : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                   : 0;
    if (n == 0 || at + n > text.size())
        return 0;
    code = lead & (0x7f >> n);
    for (std::size_t i = 1; i < n; ++i) {
        auto c = static_cast<unsigned char>(text[at + i]);
        if ((c & 0xc0) != 0x80)
            return 0;
        code = code << 6 | (c & 0x3f);
    }
    // Overlong forms, surrogates and code points past Unicode's last.
    static const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)
        return 0;
    return n;
}

// The piece of `text` at `at` as a message shows it; `at` moves past it.
std::string shown_piece(const std::string &text, std::size_t &at, bool newline_as_space)
{
    auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x20 && c < 0x7f) {
        ++at;
        return std::string(1, char(c));
    }
    if (c < 0x80) {
        ++at;
        switch (c) {
        case '\n': return newline_as_space ? " " : "\\n";
        case '\t': return "\\t";
        case '\r': return "\\r";
        default: return hex_escape("\\x", c);
        }
    }
    unsigned code = 0;
    std::size_t n = utf8_length(text, at, code);
    if (n == 0) {
        ++at;
        return hex_escape("\\x", c);
    }
    std::string piece = code < 0xa0 ? hex_escape("\\u00", code) : text.substr(at, n);
    at += n;
    return piece;
}

// Appends `text` as shown to `out`; where `out` would pass `limit` bytes,
// it ends with "..." after the last whole piece that leaves room for it.
void append_shown(std::string &out, const std::string &text, bool newline_as_space,
                  std::size_t limit)
{
    const std::string cut = "...";
    std::size_t fits = out.size();
    for (std::size_t at = 0; at < text.size();) {
        out += shown_piece(text, at, newline_as_space);
        if (out.size() + cut.size() <= limit)
            fits = out.size();
        if (out.size() > limit) {
            out.resize(fits);
            out += cut;
            return;
        }
    }
}

} // namespace

std::string shown_text(const std::string &text)
{
    std::string out;
    append_shown(out, text, false, shown_text_limit);
    return out;
}

std::string message_line(const std::string &text, const char *program)
{
    std::string body = text;
    while (!body.empty() && body.back() == '\n')
        body.pop_back();
    std::string line = std::string(program) + ": ";
    append_shown(line, body, true, message_line_limit);
    return line + '\n';
}

void print_message(const std::string &text, const char *program)
{
    std::string line = message_line(text, program);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
