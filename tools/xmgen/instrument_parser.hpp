// Reads the shared instrument file: named instruments, each a wave to
// synthesise plus the tracker settings that shape it.
#pragma once

#include <string>
#include <vector>

#include "module.hpp"

namespace xmgen {

// Parses every instrument in the file. Throws source_error naming the file
// and line of the first fault.
std::vector<instrument_def> parse_instruments(const std::string& path);

}  // namespace xmgen
