/*
 * Builds a complete PNG in memory: it scales the icon into raw rows, compresses them with one zlib
 * call and appends header, data and end marker as chunks behind the signature. put_chunk frames
 * each chunk, using put_u32 for its length and CRC.
 */
#include "png_writer.hpp"

#include <zlib.h>

#include <stdexcept>
#include <string>

namespace icongen {

namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // Most significant byte first, as PNG requires: 256 goes out as 0, 0, 1, 0.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put_chunk(std::vector<std::uint8_t>& out, const char type[4],
               const std::vector<std::uint8_t>& data)
{
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    // Marks where the type begins, so the CRC can run over bytes already in place.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data, not the length.
    put_u32(out, static_cast<std::uint32_t>(
                     crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

std::vector<std::uint8_t> encode_scaled_png(const icon& pixels, int side)
{
    if (side < icon_side || side % icon_side != 0)
        throw std::invalid_argument("size " + std::to_string(side) + " is not a multiple of " +
                                    std::to_string(icon_side));
    const int factor = side / icon_side;

    // Each row: filter byte 0 (none), then RGBA pixels.
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(side) * (1 + 4 * side));
    for (int y = 0; y < side; ++y) {
        raw.push_back(0);
        for (int x = 0; x < side; ++x) {
            // Integer division repeats each source pixel: at side 32 the factor is 2, so x = 5, y
            // = 3 reads index 1 * 16 + 2 = 18.
            const rgba& p = pixels[(y / factor) * icon_side + x / factor];
            raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
        }
    }
    // compressBound is the worst case, so even data that does not shrink fits. compress2 then sets
    // packed_size to the length used, and the resize below cuts off the rest.
    std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(raw.size())));
    uLongf packed_size = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib cannot compress the picture");
    packed.resize(packed_size);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    put_u32(header, static_cast<std::uint32_t>(side));
    put_u32(header, static_cast<std::uint32_t>(side));
    // bit depth 8, colour type 6 (RGBA), deflate, adaptive filtering, no interlace
    header.insert(header.end(), {8, 6, 0, 0, 0});
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", {});
    return png;
}

}  // namespace icongen
