// The web platform, picture side: `screen` is a memory bitmap, and each
// finished frame goes to the page as opaque RGBA, with the rows that
// changed since the last one it was sent, which is all the page uploads.
#include "platform/platform.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <allegro.h>

#include "platform/record/session_record.h"
#include "platform/web/web_platform.h"

extern "C" {
// From web_library.js: shows the 800x600 RGBA pixels at `rgba`, the frame
// drawn after `updates` updates, of which only rows `first` to
// `first + rows - 1` differ from the frame before.
void web_show_frame(const std::uint8_t *rgba, long updates, int first, int rows);
}

namespace {

const int frame_w = 800, frame_h = 600;
std::vector<std::uint8_t> rgba, shown;   // this frame, the one in the canvas

} // namespace

bool platform_set_mode()
{
    screen = create_bitmap(frame_w, frame_h);
    rgba.assign(frame_w * frame_h * 4, 0);
    shown.clear();
    web_give_way();   // the pictures are read next
    return screen != nullptr;
}

// The page draws its own dialog over the picture, in HTML.
void platform_use_font(FONT *) {}

void platform_present(BITMAP *frame)
{
    // A recording watched fast runs the passes already due before the next
    // animation frame, which shows only the last of them.
    if (session_pass_due(web_ticks_pending))
        return;
    std::uint8_t *out = rgba.data();
    for (int y = 0; y < frame_h; ++y) {
        const auto *row = reinterpret_cast<const std::uint32_t *>(frame->line[y]);
        for (int x = 0; x < frame_w; ++x) {
            std::uint32_t c = row[x];
            *out++ = static_cast<std::uint8_t>(getr32(c));
            *out++ = static_cast<std::uint8_t>(getg32(c));
            *out++ = static_cast<std::uint8_t>(getb32(c));
            *out++ = 255;   // the bitmap's fourth byte is no alpha
        }
    }
    // A frame like the one shown is not sent: the menu and a hero
    // standing still then cost the browser no drawing at all.
    int first = 0, last = frame_h - 1;
    if (shown.size() == rgba.size()) {
        const std::size_t row_bytes = frame_w * 4;
        auto same_row = [&](int y) {
            return std::memcmp(shown.data() + y * row_bytes, rgba.data() + y * row_bytes,
                               row_bytes) == 0;
        };
        while (first < frame_h && same_row(first))
            ++first;
        while (last > first && same_row(last))
            --last;
    }
    if (first < frame_h) {
        web_show_frame(rgba.data(), web_updates_run, first, last - first + 1);
        shown.swap(rgba);
        rgba.resize(shown.size());
    }
    // The browser shows the frame once the script gives way: the loop
    // sleeps here until the next animation frame brings its ticks.
    web_next_frame();
}
