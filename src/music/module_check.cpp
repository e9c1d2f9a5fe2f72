// Walks an XM file the way DUMB reads it and refuses anything that would
// make it read past the end, divide by zero or misplace the sample data.
#include "music/module_check.h"

#include "platform/file_bytes.h"

#include <cstring>
#include <vector>

namespace {

const std::size_t header_end = 60 + 276;

// Checks one pattern and returns the offset after it, or 0 when it is bad.
std::size_t check_pattern(const byte_reader &r, std::size_t at, unsigned channels)
{
    if (!r.has(at, 9) || r.u32(at) != 9 || r.u8(at + 4) != 0)
        return 0;
    unsigned rows = r.u16(at + 5);
    unsigned packed = r.u16(at + 7);
    std::size_t start = at + 9;
    if (rows < 1 || rows > 256 || !r.has(start, packed))
        return 0;
    if (packed == 0)
        return start;
    // Every cell must decode inside the data, and exactly rows x channels of them.
    std::size_t pos = start, end = start + packed;
    for (unsigned long cell = 0; cell < static_cast<unsigned long>(rows) * channels; ++cell) {
        if (pos >= end)
            return 0;
        unsigned first = r.u8(pos);
        std::size_t fields = 5;
        if (first & 0x80) {
            fields = 0;
            for (int bit = 0; bit < 5; ++bit)
                fields += (first >> bit) & 1;
            ++pos;
        }
        if (end - pos < fields)
            return 0;
        pos += fields;
    }
    return pos == end ? end : 0;
}

// Checks one instrument with its samples; returns the offset after it, or 0.
std::size_t check_instrument(const byte_reader &r, std::size_t at)
{
    if (!r.has(at, 29))
        return 0;
    unsigned long header_size = r.u32(at);
    unsigned samples = r.u16(at + 27);
    if (samples > 16 || header_size < 29 || !r.has(at, header_size))
        return 0;
    if (samples == 0)
        return at + header_size;
    if (header_size < 243 || r.u32(at + 29) != 40 || r.u8(at + 235) >= 4)
        return 0;
    for (unsigned flags_at : {233u, 234u}) {
        unsigned points = r.u8(at + 225 + (flags_at - 233));
        if ((r.u8(at + flags_at) & 1) && points > 12)
            return 0;
    }
    std::size_t pos = at + header_size;
    unsigned long data_bytes = 0;
    for (unsigned s = 0; s < samples; ++s, pos += 40) {
        if (!r.has(pos, 40))
            return 0;
        unsigned long length = r.u32(pos);
        if (length > r.size)
            return 0;
        data_bytes += length;
    }
    if (!r.has(pos, data_bytes))
        return 0;
    return pos + data_bytes;
}

} // namespace

bool module_bytes_are_sound(const unsigned char *data, std::size_t size)
{
    byte_reader r{data, size};
    if (!r.has(0, header_end) || std::memcmp(data, "Extended Module: ", 17) != 0 ||
        r.u8(37) != 0x1A || r.u16(58) != 0x0104 || r.u32(60) != 276)
        return false;
    unsigned song_length = r.u16(64);
    unsigned channels = r.u16(68);
    unsigned patterns = r.u16(70);
    unsigned instruments = r.u16(72);
    unsigned tempo = r.u16(78);
    if (song_length < 1 || song_length > 256 || channels < 1 || channels > 64 ||
        patterns > 256 || instruments > 128 || tempo == 0 || r.u16(76) > 31)
        return false;
    std::size_t pos = header_end;
    for (unsigned p = 0; p < patterns; ++p)
        if (!(pos = check_pattern(r, pos, channels)))
            return false;
    for (unsigned i = 0; i < instruments; ++i)
        if (!(pos = check_instrument(r, pos)))
            return false;
    return true;
}

bool module_file_is_sound(const char *path)
{
    std::vector<unsigned char> bytes;
    return read_file_bytes(path, bytes) && module_bytes_are_sound(bytes.data(), bytes.size());
}
