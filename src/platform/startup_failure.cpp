#include "platform/startup_failure.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void startup_failed(const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::fputs("vexhold: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    // The exit handlers registered so far leave the graphics mode and sound.
    std::exit(1);
}
