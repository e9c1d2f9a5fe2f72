/*
 * Loads a text source as numbered word lists and converts single words to checked numbers.
 * Failures are thrown as source_error, located by the line number stored with the words.
 */
#include "text_lines.hpp"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "source_error.hpp"

namespace xmgen {

std::vector<text_line> read_text_lines(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw source_error(path, 0, "cannot open file");
    std::vector<text_line> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Counted before lines are dropped, so numbers still match the file.
        ++number;
        while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
            text.pop_back();
        const auto first = text.find_first_not_of(" \t");
        // Only a leading '#' starts a comment, so a note such as C#4 survives.
        if (first == std::string::npos || text[first] == '#') continue;
        std::istringstream split(text);
        std::vector<std::string> words;
        for (std::string word; split >> word;) words.push_back(word);
        lines.push_back({number, text, words});
    }
    return lines;
}

int parse_int(const std::string& word, int low, int high, const std::string& file, int line,
              const std::string& what) {
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    // Parsing stops at the first unusable character, so "12x" leaves end on 'x' and fails; an
    // empty word leaves it on the terminator and needs its own test.
    if (word.empty() || *end != '\0' || value < low || value > high)
        throw source_error(file, line,
                           what + " must be a whole number from " + std::to_string(low) + " to " +
                               std::to_string(high) + ", not '" + word + "'");
    return static_cast<int>(value);
}

double parse_number(const std::string& word, const std::string& file, int line,
                    const std::string& what) {
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // strtod accepts "inf" and "nan" and overflows to infinity, so isfinite rejects those.
    if (word.empty() || *end != '\0' || !std::isfinite(value))
        throw source_error(file, line, what + " must be a number, not '" + word + "'");
    return value;
}

}  // namespace xmgen
