// Windows' own words for an error code (GetLastError), as strerror gives
// the C library's.
#pragma once

const char *system_error_words(unsigned long code);
