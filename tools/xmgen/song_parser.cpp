/*
 * Parses a song in one pass: header settings first, then patterns, each a name line followed by
 * rows of cells. The first "pattern" line ends the header for good, since from then on a line with
 * any other first word is read as a row. Cells are encoded for XM as they are read, while the
 * order list stays a list of names until the patterns are all known and can be replaced by
 * indices.
 */
#include "song_parser.hpp"

#include <algorithm>
#include <sstream>

#include "source_error.hpp"
#include "text_lines.hpp"

namespace xmgen {
namespace {

constexpr uint8_t key_off = 97;

// True for an empty word too, so callers also test the length that their column needs.
bool is_blank(const std::string& word) {
    return std::all_of(word.begin(), word.end(), [](char c) { return c == '.' || c == '-'; });
}

// "C-4", "F#3" -> 1..96; "OFF" -> key-off; "---" or "..." -> no note.
uint8_t parse_note(const std::string& word, const std::string& file, int line) {
    if (is_blank(word) && word.size() == 3) return 0;
    if (word == "OFF" || word == "===") return key_off;
    // A letter's position is its distance from C in semitones, and the gaps are the sharps: C is
    // 0, D is 2, F is 5, B is 11.
    static const std::string letters = "C D EF G A B";
    const auto letter = word.size() == 3 ? letters.find(word[0]) : std::string::npos;
    const bool sharp = word.size() == 3 && word[1] == '#';
    // A word of another length leaves letter at npos, so the first test stops before word[2] is
    // read. The space is refused by name because find would locate it in a gap.
    if (letter == std::string::npos || word[0] == ' ' || !(sharp || word[1] == '-') ||
        word[2] < '0' || word[2] > '7' || (sharp && (word[0] == 'E' || word[0] == 'B')))
        throw source_error(file, line, "bad note '" + word + "' (write C-4, F#3, OFF or ---)");
    // F#3 gives 36 + 5 + 1 + 1 = 43. The range runs from C-0 = 1 to B-7 = 96, which leaves 0 for
    // no note and 97 for key-off.
    return static_cast<uint8_t>(12 * (word[2] - '0') + letter + (sharp ? 1 : 0) + 1);
}

// Upper case only, so "A0f" is refused as a bad effect.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "A04" -> effect 10 with parameter 0x04; "..." -> nothing.
void parse_effect(cell& out, const std::string& word, const std::string& file, int line) {
    if (is_blank(word) && word.size() == 3) return;
    const char type = word.empty() ? '?' : word[0];
    const int high = word.size() == 3 ? hex_digit(word[1]) : -1;
    const int low = word.size() == 3 ? hex_digit(word[2]) : -1;
    const bool type_ok = (type >= '0' && type <= '9') || (type >= 'A' && type <= 'Z');
    if (!type_ok || high < 0 || low < 0)
        throw source_error(file, line, "bad effect '" + word + "' (write e.g. A04 or ...)");
    // Digits sort before letters in ASCII, so one comparison tells them apart: '9' gives 9, 'A'
    // gives 10, 'Z' gives 35.
    out.effect = static_cast<uint8_t>(type <= '9' ? type - '0' : type - 'A' + 10);
    out.param = static_cast<uint8_t>(high * 16 + low);
    // F00 freezes DUMB on that row, and a pattern break row is decimal digits.
    if (type == 'F' && out.param == 0) throw source_error(file, line, "F00 would stop the song");
    // D12 is stored as 0x12 but means row 12, so D1A has no row to name.
    if (type == 'D' && (high > 9 || low > 9))
        throw source_error(file, line, "pattern break row must be decimal digits");
}

// order_names and the two line numbers go back to parse_song, which can check the order and
// restart only after the last line.
void parse_header(song& result, const text_line& line, const std::string& file,
                  const std::vector<std::string>& instrument_names, std::vector<std::string>& order_names,
                  int& order_line, int& restart_line) {
    const std::string& key = line.words[0];
    // Called from the branches that want exactly one value, as title, instruments and order may
    // have more words.
    const auto one_value = [&]() -> const std::string& {
        if (line.words.size() != 2) throw source_error(file, line.number, key + " takes one value");
        return line.words[1];
    };
    if (key == "title") {
        // Cut from the raw text instead of the words, so spacing inside the title survives; 5 is
        // the length of "title".
        result.title = line.text.substr(line.text.find("title") + 5);
        // With nothing but blanks left, the search gives npos and erase empties the title.
        result.title.erase(0, result.title.find_first_not_of(" \t"));
        if (result.title.size() > 20) throw source_error(file, line.number, "title is longer than 20 characters");
    } else if (key == "speed") {
        result.speed = parse_int(one_value(), 1, 31, file, line.number, "speed");
    } else if (key == "bpm") {
        result.bpm = parse_int(one_value(), 32, 255, file, line.number, "bpm");
    } else if (key == "restart") {
        result.restart = parse_int(one_value(), 0, 255, file, line.number, "restart");
        restart_line = line.number;
    } else if (key == "channels") {
        result.channels = parse_int(one_value(), 1, 32, file, line.number, "channels");
    } else if (key == "instruments") {
        if (line.words.size() < 2 || line.words.size() > 129)
            throw source_error(file, line.number, "instruments lists 1 to 128 names");
        for (size_t i = 1; i < line.words.size(); ++i) {
            if (std::find(instrument_names.begin(), instrument_names.end(), line.words[i]) ==
                instrument_names.end())
                throw source_error(file, line.number, "no instrument named '" + line.words[i] + "'");
            // The place in this list becomes the number used in cells, counting from 1.
            result.instrument_names.push_back(line.words[i]);
        }
    } else if (key == "order") {
        order_names.assign(line.words.begin() + 1, line.words.end());
        order_line = line.number;
        if (order_names.empty() || order_names.size() > 256)
            throw source_error(file, line.number, "order lists 1 to 256 patterns");
    } else {
        throw source_error(file, line.number, "unknown setting '" + key + "'");
    }
}

void parse_row(pattern& target, const song& result, const text_line& line, const std::string& file) {
    std::vector<std::string> cells;
    std::stringstream split(line.text);
    // Four channels need three bars. A bar at the very end adds no cell, because getline finds
    // nothing after it.
    for (std::string text; std::getline(split, text, '|');) cells.push_back(text);
    // Keeps the cell count at rows * channels, so a cell can be found by its position alone.
    if (static_cast<int>(cells.size()) != result.channels)
        throw source_error(file, line.number,
                           "row has " + std::to_string(cells.size()) + " cells, the song has " +
                               std::to_string(result.channels) + " channels");
    for (const std::string& text : cells)
        target.cells.push_back(
            parse_cell(text, static_cast<int>(result.instrument_names.size()), file, line.number));
    if (++target.rows > 256) throw source_error(file, line.number, "a pattern has at most 256 rows");
}

}  // namespace

cell parse_cell(const std::string& text, int instrument_count, const std::string& file, int line) {
    std::istringstream split(text);
    std::vector<std::string> words;
    for (std::string word; split >> word;) words.push_back(word);
    if (words.size() != 4)
        throw source_error(file, line, "a cell is NOTE INS VOL FX, not '" + text + "'");
    cell out;
    out.note = parse_note(words[0], file, line);
    // A blank leaves 0, which means no instrument, so real numbers start at 1.
    if (!(is_blank(words[1]) && words[1].size() == 2))
        out.instrument = static_cast<uint8_t>(
            parse_int(words[1], 1, instrument_count, file, line, "instrument number"));
    // The offset keeps volume 0, stored as 0x10, apart from an empty column, stored as 0; volume
    // 64 becomes 0x50.
    if (!(is_blank(words[2]) && words[2].size() == 2))
        out.volume = static_cast<uint8_t>(0x10 + parse_int(words[2], 0, 64, file, line, "volume"));
    parse_effect(out, words[3], file, line);
    return out;
}

song parse_song(const std::string& path, const std::vector<std::string>& instrument_names) {
    song result;
    std::vector<std::string> order_names;
    int order_line = 0, restart_line = 0, last_line = 0;
    std::vector<int> pattern_lines;
    for (const text_line& line : read_text_lines(path)) {
        // Gives errors about something absent a line to point at.
        last_line = line.number;
        if (line.words[0] == "pattern") {
            if (line.words.size() != 2) throw source_error(path, line.number, "pattern takes a name");
            // Rows need the channel count to check their width and the instrument count to check
            // their numbers. No header line is accepted after this point, so both stay fixed for
            // the patterns that follow.
            if (result.channels == 0 || result.instrument_names.empty())
                throw source_error(path, line.number, "channels and instruments come before patterns");
            for (const pattern& other : result.patterns)
                if (other.name == line.words[1])
                    throw source_error(path, line.number, "pattern " + line.words[1] + " defined twice");
            result.patterns.push_back({line.words[1], 0, {}});
            // Runs parallel to result.patterns, so the same index finds a pattern's opening line
            // in the check for empty patterns.
            pattern_lines.push_back(line.number);
        } else if (!result.patterns.empty()) {
            parse_row(result.patterns.back(), result, line, path);
        } else {
            parse_header(result, line, path, instrument_names, order_names, order_line, restart_line);
        }
    }
    if (result.patterns.empty()) throw source_error(path, last_line, "no patterns by the end of the file");
    for (size_t i = 0; i < result.patterns.size(); ++i)
        if (result.patterns[i].rows == 0)
            throw source_error(path, pattern_lines[i], "pattern " + result.patterns[i].name + " has no rows");
    if (order_names.empty()) throw source_error(path, last_line, "no order list by the end of the file");
    // Resolved here because the order line comes before the patterns it names. A name may repeat:
    // with patterns a and b, "a b a" becomes 0, 1, 0.
    for (const std::string& name : order_names) {
        const auto found = std::find_if(result.patterns.begin(), result.patterns.end(),
                                        [&](const pattern& p) { return p.name == name; });
        if (found == result.patterns.end())
            throw source_error(path, order_line, "order names unknown pattern '" + name + "'");
        result.order.push_back(static_cast<int>(found - result.patterns.begin()));
    }
    // restart counts from 0, so an order of three allows 0 to 2. The order is not empty here, so
    // the default of 0 passes, and a failure means that restart_line has been set.
    if (result.restart >= static_cast<int>(result.order.size()))
        throw source_error(path, restart_line, "restart is past the end of the order list");
    return result;
}

}  // namespace xmgen
