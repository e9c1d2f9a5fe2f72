// Reads one song file: header settings, the order list and the patterns
// written as tracker rows.
#pragma once

#include <string>

#include "module.hpp"

namespace xmgen {

// Parses a song; `instrument_names` are those the instrument file defines,
// so a song can only use instruments that exist. Throws source_error naming
// the file and line of the first fault.
song parse_song(const std::string& path, const std::vector<std::string>& instrument_names);

// Parses one "NOTE INS VOL FX" cell such as "C#4 02 48 A04"; the file and
// line only locate errors.
cell parse_cell(const std::string& text, int instrument_count, const std::string& file, int line);

}  // namespace xmgen
