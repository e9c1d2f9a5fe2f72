#include "platform/file_bytes.h"

#include <cstdio>

bool read_file_bytes(const char *path, std::vector<unsigned char> &bytes)
{
    std::FILE *file = std::fopen(path, "rb");
    if (!file)
        return false;
    bytes.clear();
    unsigned char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return true;
}
