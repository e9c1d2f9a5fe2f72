#include "platform/system_error_win32.h"

#include <cstdio>

#include <windows.h>

const char *system_error_words(unsigned long code)
{
    static char words[256];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, words, sizeof words, nullptr);
    // The system's sentence ends in a full stop and a line break.
    while (n > 0 && (words[n - 1] == '\n' || words[n - 1] == '\r' || words[n - 1] == '.'))
        words[--n] = '\0';
    if (n == 0)
        std::snprintf(words, sizeof words, "system error %lu", code);
    return words;
}
