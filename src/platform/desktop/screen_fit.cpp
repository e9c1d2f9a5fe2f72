/*
 * Works out picture and window rectangles and pixel lookups from the arguments alone, keeping no
 * state. Window placement measures its room in real pixels, falls back on the picture fit when no
 * whole scale fits, and converts back to window units before centring. Frame sizes and density
 * must be above zero, since they are divisors.
 */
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
        // The height limits: 800x600 on 1920x1080 gives h = 1080, w = 1440 and x = 240.
        r.h = screen_h;
        r.w = int(long(screen_h) * frame_w / frame_h);
    }
    r.x = (screen_w - r.w) / 2;
    r.y = (screen_h - r.h) / 2;
    return r;
}

window_place place_window(int frame_w, int frame_h, fit_rect area, frame_borders borders,
                          double density, int asked_scale, int max_scale)
{
    auto real = [density](int units) { return int(units * density + 0.5); };
    auto units = [density](int pixels) { return int(pixels / density + 0.5); };
    int room_w = real(area.w) - real(borders.left + borders.right);
    int room_h = real(area.h) - real(borders.top + borders.bottom);
    // Borders larger than the area make the room negative; the clamp turns that into scale 0.
    int fits = std::clamp(std::min(room_w / frame_w, room_h / frame_h), 0, max_scale);
    window_place place{};
    place.scale = asked_scale > 0 ? std::min(asked_scale, fits) : fits;
    if (place.scale > 0) {
        place.w = units(frame_w * place.scale);
        place.h = units(frame_h * place.scale);
    } else {
        // The 4 by 3 minimum keeps the fit's inputs positive when there is no room.
        fit_rect below = fit_picture(frame_w, frame_h, std::max(room_w, 4), std::max(room_h, 3));
        place.w = std::max(1, int(below.w / density));
        place.h = std::max(1, int(below.h / density));
    }
    // The outer frame centred; never past the area's top left corner.
    int outer_w = place.w + borders.left + borders.right;
    int outer_h = place.h + borders.top + borders.bottom;
    place.x = area.x + std::max(0, (area.w - outer_w) / 2) + borders.left;
    place.y = area.y + std::max(0, (area.h - outer_h) / 2) + borders.top;
    return place;
}

int display_holding(fit_rect window, const fit_rect *displays, int count)
{
    int best = 0;
    long best_overlap = 0;
    for (int i = 0; i < count; ++i) {
        const fit_rect &d = displays[i];
        long w = std::min(window.x + window.w, d.x + d.w) - std::max(window.x, d.x);
        long h = std::min(window.y + window.h, d.y + d.h) - std::max(window.y, d.y);
        // Both sides are tested because two negative gaps would multiply to a positive area; a tie
        // keeps the earlier display.
        if (w > 0 && h > 0 && w * h > best_overlap) {
            best = i;
            best_overlap = w * h;
        }
    }
    return best;
}

int nearest_source(int i, int dest_len, int src_len)
{
    // The centre of pixel i, (i + 1/2) * src_len / dest_len, in whole numbers.
    long source = (2L * i + 1) * src_len / (2L * dest_len);
    return int(std::min<long>(source, src_len - 1));
}
