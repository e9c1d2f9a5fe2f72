#include "platform/startup_failure.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

void startup_failed(const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "vexhold: %s\n", text);
    std::fflush(stderr);
    show_startup_failure(text);
    // The exit handlers registered so far leave the graphics mode and sound.
    std::exit(1);
}
