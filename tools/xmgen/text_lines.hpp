// Reading a text source as numbered, comment-free lines split into words;
// shared by the instrument and song parsers.
#pragma once

#include <string>
#include <vector>

namespace xmgen {

struct text_line {
    int number;                      // 1-based line in the file
    std::string text;                // without trailing spaces
    std::vector<std::string> words;  // split on blanks
};

// Loads a file, dropping blank lines and lines starting with '#'.
// Throws source_error (line 0) when the file cannot be read.
std::vector<text_line> read_text_lines(const std::string& path);

// Parses a whole decimal integer in [low, high] or throws source_error.
int parse_int(const std::string& word, int low, int high, const std::string& file, int line,
              const std::string& what);

// Parses a decimal number or throws source_error.
double parse_number(const std::string& word, const std::string& file, int line,
                    const std::string& what);

}  // namespace xmgen
