// Walks a BMP or PCX header and pixel data the way Allegro 4 reads them and
// refuses anything that would make it crash, hang or allocate wildly.
#include "shell/picture_check.h"

#include <allegro.h>

#include "platform/file_bytes.h"

#include <cstring>
#include <vector>

namespace {

// Bigger than any picture the game draws from, small enough to allocate.
const long max_side = 4096;

const char *bmp_problem(const byte_reader &r)
{
    if (r.size < 14 + 12 || r.u8(0) != 'B' || r.u8(1) != 'M')
        return "not a BMP file";
    unsigned long header = r.u32(14);
    if (header != 12 && header != 40 && header != 52 && header != 56 && header != 108 &&
        header != 124)
        return "unknown BMP header size";
    if (14 + header > r.size)
        return "BMP header cut short";
    long width, height;
    unsigned planes, bits;
    unsigned long compression = 0, colours = 0;
    if (header == 12) {
        width = r.u16(18);
        height = r.u16(20);
        planes = r.u16(22);
        bits = r.u16(24);
    } else {
        width = r.s32(18);
        height = r.s32(22);
        planes = r.u16(26);
        bits = r.u16(28);
        compression = r.u32(30);
        colours = r.u32(46);
    }
    if (height < 0)
        height = -height;   // rows stored top down
    if (width < 1 || width > max_side || height < 1 || height > max_side)
        return "BMP size out of range";
    if (planes != 1)
        return "BMP plane count is not 1";
    // Uncompressed pixels only, as the game's pictures are: Allegro's RLE
    // reader follows a delta out of the picture and writes there (and
    // decodes even a sound RLE8 file wrongly); nothing here needs BITFIELDS.
    if (compression != 0)
        return "compressed BMP; only uncompressed ones are read";
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return "unsupported BMP bit depth";
    if (bits <= 8 && colours > (1UL << bits))
        return "BMP palette larger than its bit depth allows";
    unsigned long offset = r.u32(10);
    if (offset < 14 + header || offset >= r.size)
        return "BMP pixel data offset outside the file";
    unsigned long long row = (static_cast<unsigned long long>(width) * bits + 31) / 32 * 4;
    if (offset + row * static_cast<unsigned long long>(height) > r.size)
        return "BMP pixel data cut short";
    return nullptr;
}

const char *pcx_problem(const byte_reader &r)
{
    if (r.size < 128 || r.u8(0) != 10 || r.u8(2) != 1)
        return "not a PCX file";
    if (r.u8(3) != 8)
        return "PCX bit depth is not 8 bits a plane";
    unsigned planes = r.u8(65);
    if (planes != 1 && planes != 3)
        return "PCX plane count is not 1 or 3";
    long width = static_cast<long>(r.s16(8)) - r.s16(4) + 1;
    long height = static_cast<long>(r.s16(10)) - r.s16(6) + 1;
    if (width < 1 || width > max_side || height < 1 || height > max_side)
        return "PCX size out of range";
    unsigned line = r.u16(66);
    if (static_cast<long>(line) < width)
        return "PCX line shorter than the picture";
    // Every row must decode from the file: a loader reading past the end
    // gets EOF back and paints it as colour 255.
    std::size_t pos = 128;
    unsigned long row_bytes = static_cast<unsigned long>(line) * planes;
    for (long y = 0; y < height; ++y) {
        for (unsigned long x = 0; x < row_bytes;) {
            if (pos >= r.size)
                return "PCX pixel data cut short";
            unsigned c = r.u8(pos++);
            unsigned run = 1;
            if ((c & 0xC0) == 0xC0) {
                run = c & 0x3F;
                if (pos >= r.size)
                    return "PCX pixel data cut short";
                ++pos;
            }
            x += run;
        }
    }
    if (planes == 1 && (r.size - pos < 769 || r.u8(r.size - 769) != 12))
        return "PCX palette missing";
    return nullptr;
}

} // namespace

const char *picture_bytes_problem(const unsigned char *data, std::size_t size, bool pcx)
{
    byte_reader r{data, size};
    return pcx ? pcx_problem(r) : bmp_problem(r);
}

const char *picture_file_problem(const char *path)
{
    std::vector<unsigned char> bytes;
    const char *why = nullptr;
    if (!read_file_bytes(path, bytes, max_asset_bytes, &why))
        return why;
    std::size_t n = std::strlen(path);
    bool pcx = n >= 4 && (std::strcmp(path + n - 4, ".pcx") == 0 ||
                          std::strcmp(path + n - 4, ".PCX") == 0);
    return picture_bytes_problem(bytes.data(), bytes.size(), pcx);
}

int font_glyph_boxes(const char *path)
{
    // Loaded as the font loader loads it: an 8-bit picture stays 8-bit.
    int conversion = get_color_conversion();
    set_color_conversion(COLORCONV_MOST | COLORCONV_KEEP_TRANS);
    PALETTE palette;
    BITMAP *picture = load_bitmap(path, palette);
    set_color_conversion(conversion);
    if (!picture)
        return 0;
    int depth = bitmap_color_depth(picture);
    int border = depth == 8 ? 255 : makecol_depth(depth, 255, 255, 0);
    auto is_border = [&](int x, int y) {
        return x < picture->w && y < picture->h && getpixel(picture, x, y) == border;
    };
    // A box's top-left corner: border right and below, inside not border.
    int boxes = 0;
    for (int y = 0; y + 1 < picture->h; ++y) {
        for (int x = 0; x + 1 < picture->w; ++x) {
            if (!is_border(x, y) || !is_border(x + 1, y) || !is_border(x, y + 1) ||
                is_border(x + 1, y + 1))
                continue;
            int w = 0;
            while (is_border(x + 1 + w, y) && !is_border(x + 1 + w, y + 1))
                ++w;
            ++boxes;
            x += w;
        }
    }
    destroy_bitmap(picture);
    return boxes;
}
