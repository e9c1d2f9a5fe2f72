// The game's command line. Without options the game runs as it always has.
#pragma once

#include <cstdio>
#include <string>

#include "platform/platform.h"

struct game_options {
    platform_options platform;
    std::string data_dir;   // the folder holding bmp/ and xm/; empty: here
    bool help = false;
    bool version = false;
};

enum class options_result { run, done, refused, unwritten };

// Reads argv into `options`. Help and version are written to `out` (done;
// unwritten, named on `err`, when they could not be);
// arguments that are not ours are named on `err` and ignored; an option
// whose value is missing or wrong is named on `err` and refused.
options_result parse_options(int argc, const char *const *argv, game_options &options,
                             std::FILE *out, std::FILE *err);
