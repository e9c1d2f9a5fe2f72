// Bounded reads of the game's files: a file of exactly the bound is read
// whole, one byte more is refused, whether the size is known beforehand or
// only found while reading.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/file_bytes.h"

namespace {

TEST(file_bytes, a_file_of_the_bound_is_read_and_one_byte_more_is_refused)
{
    std::string path = std::string(testing::TempDir()) + "ten_bytes";
    std::ofstream(path) << "0123456789";
    // /proc files say they are empty: only the reading finds their size.
    std::vector<unsigned char> cmdline;
    ASSERT_TRUE(read_file_bytes("/proc/self/cmdline", cmdline));
    ASSERT_GT(cmdline.size(), 0u);

    const struct {
        const char *path;
        std::size_t size;
    } files[] = {{path.c_str(), 10}, {"/proc/self/cmdline", cmdline.size()}};
    for (const auto &f : files) {
        std::vector<unsigned char> bytes;
        const char *why = "not set";
        EXPECT_TRUE(read_file_bytes(f.path, bytes, f.size, &why)) << f.path << ": " << why;
        EXPECT_EQ(bytes.size(), f.size) << f.path;
        EXPECT_EQ(why, nullptr) << f.path;

        bytes.assign(3, 0);
        EXPECT_FALSE(read_file_bytes(f.path, bytes, f.size - 1, &why)) << f.path;
        EXPECT_STREQ(why, "larger than any file the game reads") << f.path;
    }
}

} // namespace
