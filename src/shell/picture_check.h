// A structural check of a BMP or PCX file before Allegro's loader sees it.
#pragma once

#include <cstddef>

// Null when the file is a whole BMP or PCX that Allegro 4 can load; else a
// short reason. Allegro trusts the headers: a cut font crashes its glyph
// grabber, a pixel offset near 2^31 makes it read for seconds, and absurd
// sizes make it ask for gigabytes.
const char *picture_file_problem(const char *path);

// The same check on bytes in memory; `pcx` picks the format.
const char *picture_bytes_problem(const unsigned char *data, std::size_t size, bool pcx);

// The number of glyph boxes that Allegro's bitmap-font loader would find in
// the picture (0 when it does not load): the loader crashes on a picture
// with none, so the game counts them first.
int font_glyph_boxes(const char *path);
