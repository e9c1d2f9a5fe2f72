// The portable generator against glibc's own rand().
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/glibc_random.h"

namespace {

TEST(glibc_random, gives_glibcs_never_seeded_sequence)
{
    glibc_random generator;
    // glibc's first three values, as any Linux program prints them.
    EXPECT_EQ(generator.next(), 1804289383);
    EXPECT_EQ(generator.next(), 846930886);
    EXPECT_EQ(generator.next(), 1681692777);

    // srand(1) puts the C library back where an unseeded program starts.
    std::srand(1);
    glibc_random fresh;
    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ(fresh.next(), std::rand()) << "value " << i;
}

} // namespace
