#include "platform/startup_failure.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

void startup_failed(const char *format, ...)
{
    // The whole line, however long the names in it are.
    std::va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    std::string text(length > 0 ? std::size_t(length) : 0, '\0');
    std::vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    va_end(args);
    std::fprintf(stderr, "vexhold: %s\n", text.c_str());
    std::fflush(stderr);
    show_startup_failure(text);
    // The exit handlers registered so far leave the graphics mode and sound.
    std::exit(1);
}
