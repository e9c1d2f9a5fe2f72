// The game's platform, display side: the mode, showing a frame, and the
// keys that act on the window rather than on the game.
//
// Full screen is the desktop's own: a window the size of the screen in the
// window manager's full-screen state, so the player keeps Alt+Tab and the
// desktop's keys (Allegro's own full screen grabs keyboard and pointer and,
// where the display cannot switch to 800x600, shows the picture small in a
// corner or cut off). The game always draws its 800x600 frame; only here is
// it scaled to the screen.
#include "platform/platform.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include <allegro.h>

#include "platform/desktop/allegro_platform.h"
#include "platform/desktop/screen_fit.h"
#include "platform/desktop/x11_window.h"

namespace {

const int frame_w = 800;
const int frame_h = 600;
const int max_window_scale = 8;
// Changed rows closer than this are sent to the screen as one band: fewer,
// larger copies.
const int band_gap = 16;

bool in_window = false;
bool own_mode = false;      // the library's own 800x600 mode: nothing to fit
int desktop_w = 0, desktop_h = 0;   // the screen's size when the mode was set
long next_size_check_ms = 0;
fit_rect fit{0, 0, frame_w, frame_h};
bool plain = true;          // the screen shows the frame at its own size
BITMAP *scaled = nullptr;   // the picture at the screen's size, kept current
BITMAP *shown = nullptr;    // the last frame scaled, to find the rows that changed
bool shown_valid = false;
std::vector<int> column_source;   // source column of each column of `scaled`
std::vector<int> row_source;      // source row of each row of `scaled`
std::vector<int> first_row_of;    // first row of `scaled` showing source row r or later
// The window's keys, seen press by press on the library's input thread.
std::atomic<bool> alt_down{false};
std::atomic<bool> ctrl_down{false};
std::atomic<bool> switch_asked{false};
void (*chained_key_event)(int scancode) = nullptr;   // the input side's tap latch

// The screen's size now: the library's answer is the size the connection
// began with, which RandR may have changed since.
bool desktop_size(int &w, int &h)
{
    return x11_screen_size(w, h) || get_desktop_resolution(&w, &h) == 0;
}

bool set_fullscreen()
{
    int w, h;
    if (!desktop_size(w, h))
        return false;
    x11_set_fullscreen_state(true);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, w, h, 0, 0) != 0) {
        x11_set_fullscreen_state(false);
        return false;
    }
    // A window that was already shown asks the window manager now.
    x11_set_fullscreen_state(true);
    return true;
}

int window_scale()
{
    if (platform_settings.scale != 0)
        return platform_settings.scale;
    int area_w, area_h, screen_w, screen_h;
    if (!x11_work_area(area_w, area_h))
        return 1;
    // The window manager updates the work area a moment after the screen
    // changed size.
    if (desktop_size(screen_w, screen_h)) {
        area_w = std::min(area_w, screen_w);
        area_h = std::min(area_h, screen_h);
    }
    return whole_scale(frame_w, frame_h, area_w, area_h, max_window_scale);
}

bool set_window()
{
    int scale = window_scale();
    x11_set_fullscreen_state(false);
    return set_gfx_mode(GFX_AUTODETECT_WINDOWED, frame_w * scale, frame_h * scale, 0, 0) == 0;
}

bool set_chosen_mode(bool window)
{
    return window ? set_window() : set_fullscreen();
}

// Where the frame goes on the new screen, and the tables that scale it.
void prepare_present()
{
    if (!desktop_size(desktop_w, desktop_h))
        desktop_w = desktop_h = 0;
    fit = fit_picture(frame_w, frame_h, SCREEN_W, SCREEN_H);
    clear_to_color(screen, makecol(0, 0, 0));
    shown_valid = false;
    destroy_bitmap(scaled);
    scaled = nullptr;
    plain = fit.w == frame_w && fit.h == frame_h;
    if (plain)
        return;
    scaled = create_bitmap_ex(32, fit.w, fit.h);
    if (!shown)
        shown = create_bitmap_ex(32, frame_w, frame_h);
    column_source.resize(fit.w);
    for (int x = 0; x < fit.w; ++x)
        column_source[x] = nearest_source(x, fit.w, frame_w);
    row_source.resize(fit.h);
    for (int y = 0; y < fit.h; ++y)
        row_source[y] = nearest_source(y, fit.h, frame_h);
    first_row_of.assign(frame_h + 1, fit.h);
    for (int y = fit.h - 1; y >= 0; --y)
        for (int r = row_source[y]; r >= 0 && first_row_of[r] > y; --r)
            first_row_of[r] = y;
}

// Rows [from, to) of `scaled`, from the frame; a row that shows the same
// source row as the one above it is a copy of that one.
void scale_rows(BITMAP *frame, int from, int to)
{
    const int *columns = column_source.data();
    for (int y = from; y < to; ++y) {
        auto *out = reinterpret_cast<std::uint32_t *>(scaled->line[y]);
        if (y > from && row_source[y] == row_source[y - 1]) {
            std::memcpy(out, scaled->line[y - 1], fit.w * 4u);
            continue;
        }
        const auto *in = reinterpret_cast<const std::uint32_t *>(frame->line[row_source[y]]);
        for (int x = 0; x < fit.w; ++x)
            out[x] = in[columns[x]];
    }
}

bool row_changed(BITMAP *frame, int r)
{
    return !shown_valid || std::memcmp(frame->line[r], shown->line[r], frame_w * 4u) != 0;
}

// Nearest neighbour at the fit factor: pixel art keeps its hard edges and
// its exact colours, every source pixel covers whole screen pixels (at most
// one pixel more than its neighbour), and the cost is one table look-up per
// screen pixel. Only the bands of rows that changed since the last frame
// are scaled and sent: most frames of this game change a few rows.
void present_scaled(BITMAP *frame)
{
    if (!scaled || !shown || !is_memory_bitmap(frame) || bitmap_color_depth(frame) != 32) {
        stretch_blit(frame, screen, 0, 0, frame_w, frame_h, fit.x, fit.y, fit.w, fit.h);
        return;
    }
    int r = 0;
    while (r < frame_h) {
        if (!row_changed(frame, r)) {
            ++r;
            continue;
        }
        int end = r + 1;
        for (int look = end; look < frame_h && look < end + band_gap; ++look)
            if (row_changed(frame, look))
                end = look + 1;
        int from = first_row_of[r], to = first_row_of[end];
        if (to > from) {
            scale_rows(frame, from, to);
            blit(scaled, screen, 0, from, fit.x, fit.y + from, fit.w, to - from);
        }
        for (int copy = r; copy < end; ++copy)
            std::memcpy(shown->line[copy], frame->line[copy], frame_w * 4u);
        r = end;
    }
    shown_valid = true;
}

// A new mode keeps the frame size, the colour depth and so every colour the
// game made; where it cannot be set, the one before is set again.
void set_mode_again(bool window)
{
    if (set_chosen_mode(window))
        in_window = window;
    else if (!set_chosen_mode(in_window)) {
        platform_request_stop(1);
        return;
    }
    own_mode = false;
    prepare_present();
}

// Alt+Enter switches between window and full screen.
void switch_window_and_fullscreen()
{
    set_mode_again(!in_window);
    // The switch moves the focus and Alt's release can go unseen: a second
    // switch takes a fresh Alt.
    alt_down = false;
}

long monotonic_ms()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return long(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The screen can change size under the game (RandR: another monitor, the
// desktop's settings). Its size is asked a few times a second, a question
// the server answers at once; a change fits the picture again: full screen
// takes the new size, a window its largest whole scale on it.
void follow_screen_size()
{
    long now = monotonic_ms();
    if (own_mode || now < next_size_check_ms)
        return;
    next_size_check_ms = now + 250;
    int w, h;
    if (!x11_screen_size(w, h) || (w == desktop_w && h == desktop_h))
        return;
    if (!in_window || window_scale() * frame_w != SCREEN_W)
        set_mode_again(in_window);
    desktop_w = w;
    desktop_h = h;
}

// Keys for the window, not the game: seen by the library's low-level
// keyboard hook, so the key array the game reads stays as it was. Runs on
// the input thread: it only records what to do.
void on_key_event(int scancode)
{
    bool pressed = !(scancode & 0x80);
    switch (scancode & 0x7f) {
    case KEY_ALT:
    case KEY_ALTGR: alt_down = pressed; break;
    case KEY_LCONTROL:
    case KEY_RCONTROL: ctrl_down = pressed; break;
    case KEY_ENTER:
    case KEY_ENTER_PAD:
        if (pressed && alt_down)
            switch_asked = true;
        break;
    // Alt+F4 where no window manager takes it first; Ctrl+Alt+End is the
    // library's emergency exit, made a clean one.
    case KEY_F4:
        if (pressed && alt_down)
            platform_request_stop(0);
        break;
    case KEY_END:
        if (pressed && alt_down && ctrl_down)
            platform_request_stop(0);
        break;
    }
    if (chained_key_event)
        chained_key_event(scancode);
}

// The library has one low-level keyboard hook: the window's keys go first,
// then whoever held it before.
void install_window_keys()
{
    if (keyboard_lowlevel_callback == on_key_event)
        return;
    chained_key_event = keyboard_lowlevel_callback;
    keyboard_lowlevel_callback = on_key_event;
}

} // namespace

bool platform_set_mode()
{
    x11_set_identity();
    in_window = platform_settings.window;
    // Full screen asks for the library's own 800x600 mode first, as the game
    // always has; it is kept only where the display really switched to it.
    // Elsewhere that "full screen" is a grabbing window with the picture
    // unscaled, so the desktop's own full screen takes its place.
    if (!in_window && set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, frame_w, frame_h, 0, 0) == 0 &&
        x11_display_mode_switched()) {
        own_mode = true;
        prepare_present();
        install_window_keys();
        return true;
    }
    bool set = set_chosen_mode(in_window);
    if (!set) {
        // The library's own modes, as the game always asked for them.
        in_window = false;
        own_mode = true;
        set = set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, frame_w, frame_h, 0, 0) == 0 ||
              set_gfx_mode(GFX_AUTODETECT_WINDOWED, frame_w, frame_h, 0, 0) == 0;
    }
    if (set) {
        prepare_present();
        install_window_keys();
    }
    return set;
}

void platform_present(BITMAP *frame)
{
    if (switch_asked.exchange(false))
        switch_window_and_fullscreen();
    else
        follow_screen_size();
    if (!screen)
        return;
    if (plain)
        blit(frame, screen, 0, 0, fit.x, fit.y, frame_w, frame_h);
    else
        present_scaled(frame);
}
