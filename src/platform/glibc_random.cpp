#include "platform/glibc_random.h"
#include "platform/platform.h"

glibc_random::glibc_random()
{
    // glibc's srandom(1): a Lehmer sequence fills the table, then 310
    // values are thrown away before the first is handed out.
    table[0] = 1;
    for (int i = 1; i < degree; ++i)
        table[i] = static_cast<std::uint32_t>(16807LL * table[i - 1] % 2147483647LL);
    for (int i = 0; i < 10 * degree; ++i)
        next();
}

int glibc_random::next()
{
    // The front entry adds the rear one (3 behind it), wrapping at 2^32;
    // both move on round the table.
    table[front] += table[rear];
    int value = static_cast<int>(table[front] >> 1);
    front = (front + 1) % degree;
    rear = (rear + 1) % degree;
    return value;
}

// The game's own generator: nothing else in the process (the libraries, their
// threads) can advance it, so a recorded session picks the same tracks again.
int platform_random()
{
    static glibc_random generator;
    return generator.next();
}
