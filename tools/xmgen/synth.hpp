// Sample synthesis: turns an instrument's wave description into 16-bit
// frames, deterministically (noise comes from a fixed LCG, never a clock).
#pragma once

#include <map>
#include <string>

#include "module.hpp"

namespace xmgen {

// The parameters a wave kind accepts, with their defaults; null for an
// unknown kind.
const std::map<std::string, double>* wave_defaults(const std::string& kind);

// Builds the sample of an instrument whose wave and parameters have already
// been checked against wave_defaults. Melodic waves are tuned so that C-4
// sounds at middle C; drums play at their natural pitch on C-4.
sample_data synthesise(const instrument_def& instrument);

}  // namespace xmgen
