// Reading a whole file, and little-endian fields out of its bytes, for the
// structure checks that run before the libraries' own loaders.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Bigger than any picture or module the game could use (a 4096x4096 BMP of
// 32 bits is 64 MiB).
const std::size_t max_asset_bytes = std::size_t{128} << 20;

// The whole file; false when it cannot be opened or read, is not a regular
// file (a FIFO, a device, a folder: never waited on) or holds more than
// `max_size` bytes. `why`, when given, says which in a few words
// (the system's message when opening or reading failed).
bool read_file_bytes(const char *path, std::vector<unsigned char> &bytes,
                     std::size_t max_size = max_asset_bytes, const char **why = nullptr);

// True when nothing is there at all (a folder or a device is there).
bool file_missing(const char *path);

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed (NUL on
// Windows, where the three are also set to binary mode). Call first thing
// in main, before anything opens a file.
void keep_standard_streams_open();

// A write past a file-size limit (ulimit -f) then fails with EFBIG and is
// told like a full disk, instead of SIGXFSZ killing the process with a
// line of the recording half written. Call first thing in main.
void fail_writes_past_size_limit();

// Makes `folder` the working folder, where the game reads bmp/ and xm/;
// false with the system's reason when it cannot. An empty `folder` is the
// default: the folder the game was started in, or on Windows, where a
// program is started from anywhere, the folder of the program itself.
bool enter_data_folder(const std::string &folder, std::string &why);

// The system's side, in file_bytes_posix.cpp or file_bytes_win32.cpp: opens
// a regular file for reading without waiting (never a FIFO, device or
// folder) and gives its size; -1 and why when it cannot. file_missing,
// enter_data_folder, keep_standard_streams_open and
// fail_writes_past_size_limit are there too.
int open_regular_file(const char *path, unsigned long long &size, const char **why);
const char *const file_too_large = "larger than any file the game reads";

struct byte_reader {
    const unsigned char *data;
    std::size_t size;

    bool has(std::size_t offset, std::size_t length) const
    {
        return offset <= size && length <= size - offset;
    }
    unsigned u8(std::size_t at) const { return data[at]; }
    unsigned u16(std::size_t at) const { return data[at] | data[at + 1] << 8; }
    unsigned long u32(std::size_t at) const
    {
        return u16(at) | static_cast<unsigned long>(u16(at + 2)) << 16;
    }
    long s32(std::size_t at) const
    {
        unsigned long v = u32(at);
        return v >= 0x80000000UL ? static_cast<long>(v) - 0x100000000L : static_cast<long>(v);
    }
    int s16(std::size_t at) const
    {
        unsigned v = u16(at);
        return v >= 0x8000 ? static_cast<int>(v) - 0x10000 : static_cast<int>(v);
    }
};
