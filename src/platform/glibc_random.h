// The sequence glibc's rand() gives a program that never seeds it: the
// additive feedback generator of random(3) (TYPE_3, seed 1). Computed here
// rather than asked of rand(): other C libraries have another sequence, and
// in one process any library or thread may draw from rand() too.
#pragma once

#include <cstdint>

class glibc_random {
public:
    glibc_random();
    // The next value, 0 to RAND_MAX (2^31 - 1) as glibc's.
    int next();

private:
    static const int degree = 31;
    std::uint32_t table[degree];
    int front = 3, rear = 0;
};
