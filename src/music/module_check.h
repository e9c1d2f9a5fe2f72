// A structural check of an XM file before DUMB's loader sees it.
#pragma once

#include <cstddef>

// True when the file holds a whole, well-formed XM module that DUMB 0.9.3
// can load and play: DUMB crashes on some damaged files (a tempo of 0
// divides by zero) instead of refusing them.
bool module_file_is_sound(const char *path);

// The same check on bytes in memory.
bool module_bytes_are_sound(const unsigned char *data, std::size_t size);
