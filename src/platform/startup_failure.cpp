#include "platform/startup_failure.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/message_text.h"

void startup_failed(const char *format, ...)
{
    // Formatted whole, then shown as one line of bounded length.
    std::va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    std::string text(length > 0 ? std::size_t(length) : 0, '\0');
    std::vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    va_end(args);
    print_message(text);
    show_startup_failure(text);
    // The exit handlers registered so far leave the graphics mode and sound.
    std::exit(1);
}
