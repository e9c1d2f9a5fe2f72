// The desktop's ambient picks: the C library's own rand(), never seeded.
#include <cstdlib>

#include "platform/platform.h"

int platform_random()
{
    return std::rand();
}
