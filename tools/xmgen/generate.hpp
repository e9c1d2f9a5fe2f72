// From text sources to XM bytes: the whole generator as one call, shared by
// the command-line tool and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xmgen {

// Parses the instrument file and the song, synthesises the instruments the
// song uses and returns the module. Throws source_error on a faulty source.
std::vector<uint8_t> generate_module(const std::string& instrument_path, const std::string& song_path);

}  // namespace xmgen
