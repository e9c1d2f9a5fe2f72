// The web build's ambient picks: glibc's never-seeded sequence, as the
// desktop game on Linux draws it, in place of emscripten's own rand().
#include "platform/glibc_random.h"
#include "platform/platform.h"

int platform_random()
{
    static glibc_random generator;
    return generator.next();
}
