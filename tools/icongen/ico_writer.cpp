/*
 * Packs one icon into an ICO file in memory, at those sides from 16 to 256 that do not exceed the
 * limit given. The pictures are encoded before the first header byte is written, because the
 * directory has to give the length and offset of each. put_u16 and put_u32 write numbers low byte
 * first, as the format wants.
 */
#include "ico_writer.hpp"

#include <stdexcept>
#include <string>

#include "png_writer.hpp"

namespace icongen {

namespace {

void put_u16(std::vector<std::uint8_t>& out, unsigned v)
{
    // The cast keeps the low eight bits: 0x1234 goes out as 0x34, 0x12.
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put_u16(out, v & 0xffff);
    put_u16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> encode_scaled_ico(const icon& pixels, int largest)
{
    if (largest > 256)
        throw std::invalid_argument("an icon holds pictures of 256 pixels at most, not " +
                                    std::to_string(largest));
    std::vector<std::vector<std::uint8_t>> pictures;
    std::vector<int> sides;
    // A limit between two sides takes the lower one: 50 gives 16, 32 and 48.
    for (int side : {16, 32, 48, 64, 128, 256})
        if (side <= largest) {
            sides.push_back(side);
            pictures.push_back(encode_scaled_png(pixels, side));
        }
    if (pictures.empty())
        throw std::invalid_argument("size " + std::to_string(largest) + " is below 16");

    // The header, one 16-byte entry per picture, then the pictures in order.
    std::vector<std::uint8_t> out;
    put_u16(out, 0);
    put_u16(out, 1);  // an icon, not a cursor
    put_u16(out, static_cast<unsigned>(pictures.size()));
    // Picture data starts right after the directory: with three pictures at 6 + 48 = 54.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // 256 is written as 0: the field is one byte.
        out.push_back(static_cast<std::uint8_t>(sides[i] % 256));
        out.push_back(static_cast<std::uint8_t>(sides[i] % 256));
        out.push_back(0);  // no palette
        out.push_back(0);
        put_u16(out, 1);   // planes
        put_u16(out, 32);  // bits per pixel
        put_u32(out, static_cast<std::uint32_t>(pictures[i].size()));
        put_u32(out, offset);
        offset += static_cast<std::uint32_t>(pictures[i].size());
    }
    // Has to follow the order of the entries, since their offsets were summed in it.
    for (const auto& picture : pictures)
        out.insert(out.end(), picture.begin(), picture.end());
    return out;
}

}  // namespace icongen
