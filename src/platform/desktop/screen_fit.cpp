#include "platform/desktop/screen_fit.h"

#include <algorithm>

fit_rect fit_picture(int frame_w, int frame_h, int screen_w, int screen_h)
{
    fit_rect r{};
    // Compare the proportions in whole numbers: which side limits the fit?
    if (long(screen_w) * frame_h <= long(screen_h) * frame_w) {
        r.w = screen_w;
        r.h = int(long(screen_w) * frame_h / frame_w);
    } else {
        r.h = screen_h;
        r.w = int(long(screen_h) * frame_w / frame_h);
    }
    r.x = (screen_w - r.w) / 2;
    r.y = (screen_h - r.h) / 2;
    return r;
}

int whole_scale(int frame_w, int frame_h, int area_w, int area_h, int max_scale)
{
    int scale = std::min(area_w / frame_w, area_h / frame_h);
    return std::clamp(scale, 1, max_scale);
}

int nearest_source(int i, int dest_len, int src_len)
{
    // The centre of pixel i, (i + 1/2) * src_len / dest_len, in whole numbers.
    long source = (2L * i + 1) * src_len / (2L * dest_len);
    return int(std::min<long>(source, src_len - 1));
}
