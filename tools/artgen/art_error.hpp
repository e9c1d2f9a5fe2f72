// A malformed art or font source: the message names the file and, where
// there is one, the line.
#pragma once

#include <stdexcept>
#include <string>

struct art_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "file:line: what" when line > 0, "file: what" otherwise.
inline art_error source_error(const std::string& file, int line, const std::string& what)
{
    std::string where = line > 0 ? file + ":" + std::to_string(line) : file;
    return art_error(where + ": " + what);
}
