// The one error the generator reports: a fault in a text source, located by
// file and line so the composer can jump straight to it.
#pragma once

#include <stdexcept>
#include <string>

namespace xmgen {

struct source_error : std::runtime_error {
    source_error(const std::string& file, int line, const std::string& what)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + what) {}
};

}  // namespace xmgen
