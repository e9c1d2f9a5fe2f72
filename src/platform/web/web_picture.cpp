// The web platform, picture side for pages that draw with a 2D canvas: the
// 800x600 frame scaled sharp-bilinear to the canvas's device pixels, here
// rather than by the browser. Where WebGL runs on the CPU (SwiftShader,
// llvmpipe) its texture upload and shader cost more than this and one
// putImageData; two scaled drawImage calls of the 2D canvas cost more
// still. The scaling is the page's WebGL shader's (vexhold-page.js):
// nearest neighbour to k = ceil(scale), then one linear step down to the
// size; below 1x the average of four linear taps over each pixel.
#include "platform/web/web_platform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const int frame_w = 800, frame_h = 600;

// For each pixel along one axis of the picture, the frame's pixels it mixes
// and their weights out of 256: two taps at or above 1x, four below.
struct Axis {
    int taps = 2;
    std::vector<int> index, weight;
};

// A linear sample at u (in frame pixels, their centres at .5) given `share`
// of the weight; the frame's edge pixels stand for what lies beyond them.
void add_tap(Axis &axis, int size, double u, int share)
{
    u -= 0.5;
    const double whole = std::floor(u);
    int i = static_cast<int>(whole);
    int next = static_cast<int>(std::lround((u - whole) * share));
    if (next == share) {
        ++i;
        next = 0;
    }
    // A tap of no weight reads nothing: a changed row rewrites only the
    // picture's rows that show some of it.
    axis.index.push_back(std::clamp(i, 0, size - 1));
    axis.index.push_back(std::clamp(next ? i + 1 : i, 0, size - 1));
    axis.weight.push_back(share - next);
    axis.weight.push_back(next);
}

Axis make_axis(int size, int out)
{
    Axis axis;
    const double scale = static_cast<double>(out) / size;
    axis.taps = scale < 1 ? 4 : 2;
    const double k = std::ceil(scale - 0.001), solid = 0.5 - 0.5 / k;
    for (int x = 0; x < out; ++x) {
        const double texel = (x + 0.5) / scale;
        if (axis.taps == 4) {
            const double q = 0.25 / scale;
            add_tap(axis, size, texel - q, 128);
            add_tap(axis, size, texel + q, 128);
        } else {
            // Flat within a frame pixel but for the last 1/k of it on each side.
            const double centre = texel - std::floor(texel) - 0.5;
            add_tap(axis, size, std::floor(texel) + (centre - std::clamp(centre, -solid, solid)) * k + 0.5,
                    256);
        }
    }
    return axis;
}

// Pixels as RGBA bytes read little-endian: red and blue mixed together in
// one word, green in another. The picture is opaque.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w)
{
    const std::uint32_t v = 256 - w;
    return ((((a & 0xff00ffu) * v + (b & 0xff00ffu) * w) >> 8) & 0xff00ffu) |
           ((((a & 0xff00u) * v + (b & 0xff00u) * w) >> 8) & 0xff00u) | 0xff000000u;
}

std::uint32_t mix_taps(const std::uint32_t *pixels, std::size_t stride, const int *index,
                       const int *weight, int taps)
{
    std::uint32_t rb = 0, g = 0;
    for (int t = 0; t < taps; ++t) {
        const std::uint32_t p = pixels[index[t] * stride];
        rb += (p & 0xff00ffu) * static_cast<std::uint32_t>(weight[t]);
        g += (p & 0xff00u) * static_cast<std::uint32_t>(weight[t]);
    }
    return ((rb >> 8) & 0xff00ffu) | ((g >> 8) & 0xff00u) | 0xff000000u;
}

std::vector<std::uint32_t> frame(frame_w * frame_h);
// `wide`: each frame row scaled across, kept so a few changed rows cost
// only their own. Neither is filled when made: the page scales the whole
// frame into a new picture, which writes every pixel of both.
std::unique_ptr<std::uint32_t[]> wide, picture;
Axis columns, rows;
int picture_w = 0, picture_h = 0;

} // namespace

extern "C" {

std::uint8_t *web_picture_frame()
{
    return reinterpret_cast<std::uint8_t *>(frame.data());
}

std::uint8_t *web_picture_resize(int width, int height)
{
    picture_w = std::max(width, 1);
    picture_h = std::max(height, 1);
    columns = make_axis(frame_w, picture_w);
    rows = make_axis(frame_h, picture_h);
    wide.reset(new std::uint32_t[static_cast<std::size_t>(frame_h) * picture_w]);
    picture.reset(new std::uint32_t[static_cast<std::size_t>(picture_w) * picture_h]);
    return reinterpret_cast<std::uint8_t *>(picture.get());
}

int web_picture_scale(int first, int count)
{
    const int last = std::min(first + count, frame_h);
    const std::size_t w = picture_w;
    for (int y = std::max(first, 0); y < last; ++y) {
        const std::uint32_t *in = frame.data() + y * frame_w;
        std::uint32_t *out = wide.get() + y * w;
        if (columns.taps == 2) {
            for (std::size_t x = 0; x < w; ++x) {
                const int *i = &columns.index[2 * x];
                const int next = columns.weight[2 * x + 1];
                out[x] = next ? mix(in[i[0]], in[i[1]], next) : in[i[0]] | 0xff000000u;
            }
        } else {
            for (std::size_t x = 0; x < w; ++x)
                out[x] = mix_taps(in, 1, &columns.index[4 * x], &columns.weight[4 * x], 4);
        }
    }
    // The picture's rows that read any of the frame's changed ones.
    int top = -1, bottom = -1;
    const int taps = rows.taps;
    for (int y = 0; y < picture_h; ++y) {
        const int *i = &rows.index[y * taps];
        if (i[taps - 1] < first || i[0] >= last)
            continue;
        if (top < 0)
            top = y;
        bottom = y + 1;
        std::uint32_t *out = picture.get() + y * w;
        if (taps == 2) {
            const std::uint32_t *a = wide.get() + i[0] * w, *b = wide.get() + i[1] * w;
            const int next = rows.weight[2 * y + 1];
            if (!next) {
                std::memcpy(out, a, w * 4);
                continue;
            }
            for (std::size_t x = 0; x < w; ++x)
                out[x] = mix(a[x], b[x], next);
        } else {
            for (std::size_t x = 0; x < w; ++x)
                out[x] = mix_taps(wide.get() + x, w, i, &rows.weight[4 * y], 4);
        }
    }
    return top < 0 ? 0 : top * 65536 + bottom;
}

} // extern "C"
