// asset_mutate SOURCE DEST SEED
// Writes a damaged copy of one of the game's asset files. The same seed
// always gives the same damage, so a failing case can be rerun by hand.
// A quarter of the seeds hit a header field the loaders trust (sizes,
// counts, bit depths, offsets), found by walking the file's own layout.
// Prints what it did, for the failure report.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct lcg {
    unsigned long long state;
    unsigned next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>(state >> 33);
    }
    unsigned below(unsigned n) { return n ? next() % n : 0; }
};

struct field {
    std::size_t offset;
    int width;   // bytes, little-endian
};

unsigned u16(const std::vector<unsigned char> &d, std::size_t at)
{
    return at + 1 < d.size() ? d[at] | d[at + 1] << 8 : 0;
}
unsigned long u32(const std::vector<unsigned char> &d, std::size_t at)
{
    return u16(d, at) | static_cast<unsigned long>(u16(d, at + 2)) << 16;
}

// The fields a BMP loader sizes its reads and allocations from.
std::vector<field> bmp_fields()
{
    return {{2, 4},  {10, 4}, {14, 4}, {18, 4}, {22, 4}, {26, 2},
            {28, 2}, {30, 4}, {34, 4}, {46, 4}, {50, 4}};
}

// PCX: bit depth, planes, window and bytes per line drive the decoder.
std::vector<field> pcx_fields()
{
    return {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {6, 2}, {8, 2},
            {10, 2}, {65, 1}, {66, 2}, {68, 2}};
}

// XM: the song header, every pattern header and every instrument and
// sample header, located by walking the file as a loader does.
std::vector<field> xm_fields(const std::vector<unsigned char> &d)
{
    std::vector<field> f = {{60, 4}, {64, 2}, {66, 2}, {68, 2}, {70, 2},
                            {72, 2}, {74, 2}, {76, 2}, {78, 2}, {80, 1}};
    std::size_t pos = 60 + u32(d, 60);
    unsigned patterns = u16(d, 70), instruments = u16(d, 72);
    for (unsigned p = 0; p < patterns && pos + 9 <= d.size(); ++p) {
        f.insert(f.end(), {{pos, 4}, {pos + 4, 1}, {pos + 5, 2}, {pos + 7, 2}});
        pos += u32(d, pos) + u16(d, pos + 7);
    }
    for (unsigned i = 0; i < instruments && pos + 29 <= d.size(); ++i) {
        std::size_t at = pos;
        unsigned samples = u16(d, at + 27);
        f.insert(f.end(), {{at, 4}, {at + 27, 2}});
        if (samples) {
            f.insert(f.end(), {{at + 29, 4}, {at + 33, 1}, {at + 225, 1}, {at + 226, 1},
                               {at + 227, 1}, {at + 228, 1}, {at + 229, 1}, {at + 230, 1},
                               {at + 231, 1}, {at + 232, 1}, {at + 233, 1}, {at + 234, 1},
                               {at + 235, 1}, {at + 239, 2}, {at + 129, 2}, {at + 131, 2}});
        }
        pos = at + u32(d, at);
        unsigned long data = 0;
        for (unsigned s = 0; s < samples && pos + 40 <= d.size(); ++s, pos += 40) {
            f.insert(f.end(), {{pos, 4}, {pos + 4, 4}, {pos + 8, 4}, {pos + 12, 1},
                               {pos + 13, 1}, {pos + 14, 1}, {pos + 16, 1}});
            data += u32(d, pos);
        }
        pos += data;
    }
    return f;
}

bool ends_with(const std::string &s, const char *tail)
{
    std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: asset_mutate SOURCE DEST SEED\n");
        return 2;
    }
    std::string source = argv[1];
    std::ifstream in(source, std::ios::binary);
    std::vector<unsigned char> d;
    if (in)
        d.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (d.empty()) {
        std::fprintf(stderr, "asset_mutate: %s: cannot read\n", argv[1]);
        return 2;
    }
    unsigned long seed = std::strtoul(argv[3], nullptr, 10);
    // Mixed first, so that nearby seeds give unrelated damage.
    unsigned long long mixed = seed + 0x9E3779B97F4A7C15ULL;
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ULL;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBULL;
    lcg rng{mixed ^ (mixed >> 31)};

    std::vector<field> fields;
    std::size_t header = 64;
    if (ends_with(source, ".bmp"))
        fields = bmp_fields();
    else if (ends_with(source, ".pcx"))
        fields = pcx_fields(), header = 128;
    else
        fields = xm_fields(d), header = 336;
    header = std::min(header, d.size());

    // Values at the edges of what a field can say.
    const unsigned long extremes[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF,
                                      0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    std::string what;
    char note[96];
    switch (seed % 4) {
    case 0: {   // one header field set to an extreme or nudged
        const field &f = fields[rng.below(fields.size())];
        if (f.offset + f.width > d.size())
            break;
        unsigned long old = 0;
        for (int b = 0; b < f.width; ++b)
            old |= static_cast<unsigned long>(d[f.offset + b]) << (8 * b);
        unsigned long value = rng.below(3) ? extremes[rng.below(std::size(extremes))]
                                           : old + (rng.below(2) ? 1 : -1UL);
        if (f.width < 4)
            value &= (1UL << (8 * f.width)) - 1;
        value &= 0xFFFFFFFFUL;
        for (int b = 0; b < f.width; ++b)
            d[f.offset + b] = static_cast<unsigned char>(value >> (8 * b));
        std::snprintf(note, sizeof note, "field@%zu/%d=%#lx ", f.offset, f.width, value);
        what += note;
        break;
    }
    case 1:     // a few bytes anywhere
    case 2: {   // a few bytes in the header
        unsigned count = 1 + rng.below(4);
        std::size_t span = seed % 4 == 1 ? d.size() : header;
        for (unsigned i = 0; i < count; ++i) {
            std::size_t at = rng.below(span);
            d[at] = static_cast<unsigned char>(rng.below(3) ? rng.next() : d[at] ^ (1u << rng.below(8)));
            std::snprintf(note, sizeof note, "byte@%zu=%#x ", at, d[at]);
            what += note;
        }
        break;
    }
    default: {  // a run of bytes overwritten with one value, as a bad sector might
        std::size_t at = rng.below(d.size());
        std::size_t length = std::min<std::size_t>(1 + rng.below(64), d.size() - at);
        unsigned char value = rng.below(2) ? 0xFF : 0x00;
        std::memset(d.data() + at, value, length);
        std::snprintf(note, sizeof note, "run@%zu+%zu=%#x ", at, length, value);
        what += note;
    }
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char *>(d.data()), static_cast<std::streamsize>(d.size()));
    if (!out) {
        std::fprintf(stderr, "asset_mutate: %s: cannot write\n", argv[2]);
        return 2;
    }
    std::printf("%s\n", what.empty() ? "unchanged" : what.c_str());
    return 0;
}
