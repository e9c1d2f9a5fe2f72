// Lays a song and its instruments out as FastTracker 2 XM bytes (version
// 1.04), in the exact shape DUMB 0.9.3 accepts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module.hpp"

namespace xmgen {

struct xm_instrument {
    const instrument_def* definition;
    sample_data sample;
};

// The whole file; `instruments` are in the song's numbering (1 first).
std::vector<uint8_t> write_xm(const song& tune, const std::vector<xm_instrument>& instruments);

}  // namespace xmgen
