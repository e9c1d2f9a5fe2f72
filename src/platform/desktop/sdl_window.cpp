// The game's desktop platform, picture side: the window (or the desktop's
// own full screen: never a mode switch), and each finished 800x600 frame
// uploaded once and scaled by SDL's renderer (the GPU, or SDL's software
// renderer where there is none) to the largest 4:3 that fits, centred on
// black, in step with the display's refresh where the driver offers it.
#include "platform/platform.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>
#include <allegro.h>

#include "platform/desktop/desktop_system.h"
#include "platform/desktop/screen_fit.h"
#include "platform/desktop/sdl_platform.h"
#include "vexhold_icon.h"

namespace {

const int frame_w = 800;
const int frame_h = 600;
const int max_window_scale = 8;
// Where SDL cannot say the decorations (Wayland, drawn by libdecor or the
// compositor): room for a title bar is kept all the same.
const int unknown_title_bar = 48;

SDL_Window *window = nullptr;
SDL_Renderer *renderer = nullptr;
SDL_Texture *frame_texture = nullptr;   // the frame as the game drew it
SDL_Texture *whole_texture = nullptr;   // the frame at a whole multiple, for the last step
int whole_factor = 0;
bool in_window = false;
bool switch_asked = false;
bool redraw_needed = true;              // the window needs the picture again
// A window just shown, resized or switched may not show the first frames
// drawn into it (before the server maps or sizes it), and not every server
// says so with an event: for a moment after each change every frame is drawn.
long long redraw_until_ms = 0;
std::vector<std::uint32_t> shown;      // the frame in frame_texture, to find changed rows
fit_rect fit{0, 0, frame_w, frame_h};

// Allegro's 32-bit layout, as SDL names it: the frame goes up unconverted.
Uint32 frame_format()
{
    return SDL_MasksToPixelFormatEnum(32, 0xffu << _rgb_r_shift_32, 0xffu << _rgb_g_shift_32,
                                      0xffu << _rgb_b_shift_32, 0);
}

// The window's icon: the launcher icon's 16 pixel art grown by whole
// steps, so that large task bars keep it sharp.
void set_icon()
{
    const int step = 4, size = vexhold_icon_size * step;
    std::vector<Uint32> pixels(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[y * size + x] = vexhold_icon_argb[y / step * vexhold_icon_size + x / step];
    SDL_Surface *icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), size, size, 32,
                                                           size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

long long next_display_check_ms = 0;
std::vector<SDL_Rect> known_displays;   // the displays' bounds when last looked at
int asked_display = 0;                  // --display, once known to be there
bool placed = false;                    // the window has been on its display once
int placed_on = 0;                      // the display it was last fitted or spread on
frame_borders fitted_borders{0, 0, 0, 0};   // the decorations the window was fitted with
int told_scale = -1;                    // the lowered --scale last said

// Real pixels per window unit: 1 on X11, the output's scale on a
// high-density Wayland output.
double pixel_density()
{
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (SDL_GetRendererOutputSize(renderer, &pw, &ph) != 0 || w <= 0 || pw <= 0)
        return 1.0;
    return double(pw) / w;
}

fit_rect as_fit(const SDL_Rect &r)
{
    return fit_rect{r.x, r.y, r.w, r.h};
}

// The displays now, each with its usable area (less the desktop's panels).
// On X11 the server's monitors, cut by the desktop's work area as SDL reads
// it; elsewhere SDL's displays.
struct display_area {
    SDL_Rect bounds, usable;
};

std::vector<display_area> displays_now()
{
    std::vector<display_area> list;
    std::vector<SDL_Rect> monitors;
    int count = SDL_GetNumVideoDisplays();
    if (desktop_monitors(window, monitors)) {
        SDL_Rect work{0, 0, 0, 0}, usable;
        for (int i = 0; i < count; ++i)
            if (SDL_GetDisplayUsableBounds(i, &usable) == 0)
                SDL_UnionRect(&work, &usable, &work);
        for (const SDL_Rect &m : monitors) {
            display_area d{m, m};
            if (!SDL_IntersectRect(&m, &work, &d.usable))
                d.usable = m;
            list.push_back(d);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            display_area d;
            if (SDL_GetDisplayBounds(i, &d.bounds) != 0)
                continue;
            if (SDL_GetDisplayUsableBounds(i, &d.usable) != 0)
                d.usable = d.bounds;
            list.push_back(d);
        }
    }
    if (list.empty())
        list.push_back({SDL_Rect{0, 0, frame_w, frame_h}, SDL_Rect{0, 0, frame_w, frame_h}});
    return list;
}

// The window's decorations where the window manager has said them: on X11
// only once the window is mapped (and again after full screen, which has
// none). Wayland's SDL cannot say: a title bar's height is kept free there.
frame_borders borders_now()
{
    frame_borders b{0, 0, 0, 0};
    if (SDL_GetWindowBordersSize(window, &b.top, &b.left, &b.bottom, &b.right) != 0)
        return frame_borders{unknown_title_bar, 0, 0, 0};
    return b;
}

// The display the window is on: --display (or the first) until it has been
// placed, then the one that holds most of it, decorations included.
int window_display(const std::vector<display_area> &displays)
{
    if (!placed)
        return std::min(asked_display, int(displays.size()) - 1);
    // SDL puts a full-screen window at the origin of a display of its own
    // (on X11 an output, which may hold two monitors): it is where it was spread.
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)
        return std::min(placed_on, int(displays.size()) - 1);
    int x, y, w, h;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    frame_borders b = borders_now();
    std::vector<fit_rect> bounds;
    for (const display_area &d : displays)
        bounds.push_back(as_fit(d.bounds));
    fit_rect outer{x - b.left, y - b.top, w + b.left + b.right, h + b.top + b.bottom};
    return display_holding(outer, bounds.data(), int(bounds.size()));
}

int current_display()
{
    return window_display(displays_now());
}

// The window, decorations and all, inside its display's usable area and
// centred there: the largest whole scale that fits (or --scale, lowered
// when it does not fit, which is said once), counted in real pixels.
void size_window(int on)
{
    std::vector<display_area> displays = displays_now();
    const display_area &display = displays[std::min(on, int(displays.size()) - 1)];
    fitted_borders = borders_now();
    window_place place = place_window(frame_w, frame_h, as_fit(display.usable), fitted_borders,
                                      pixel_density(), platform_settings.scale, max_window_scale);
    int asked = platform_settings.scale;
    if (asked > 0 && place.scale < asked && place.scale != told_scale) {
        std::string line = "--scale " + std::to_string(asked) + " does not fit the display (" +
                           std::to_string(display.usable.w) + "x" +
                           std::to_string(display.usable.h) + " with the window's frame): ";
        line += place.scale > 0 ? "scale " + std::to_string(place.scale)
                                : std::to_string(place.w) + "x" + std::to_string(place.h);
        print_message(line);
        told_scale = place.scale;
    }
    SDL_SetWindowSize(window, place.w, place.h);
    SDL_SetWindowPosition(window, place.x, place.y);
    placed = true;
    placed_on = on;
}

// Decorations come from the window manager after the window is mapped, and
// change on leaving full screen: the window is fitted again with them
// (unless the player has maximised it), on the display it was fitted on: a
// window manager places a window mapped anew (SDL's X11 frame change) where
// it likes.
void follow_borders()
{
    if (!in_window || (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED))
        return;
    frame_borders b = borders_now();
    if (b.top != fitted_borders.top || b.left != fitted_borders.left ||
        b.bottom != fitted_borders.bottom || b.right != fitted_borders.right)
        size_window(placed_on);
}

// Without a window manager nothing acts on the full-screen state: the
// window covers its display because it is made that size at its corner.
void cover_display(int on)
{
    std::vector<display_area> displays = displays_now();
    const SDL_Rect &bounds = displays[std::min(on, int(displays.size()) - 1)].bounds;
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    placed = true;
    placed_on = on;
}

void set_window_mode(bool window_mode)
{
    // Full screen has no frame: on Wayland libdecor's GTK frame (SDL 2.30
    // and later) otherwise stays around a full-screen window and on weston
    // shifts the picture up and left by its shadow's width, and on X11 SDL
    // 2.32's framed window is never made full screen by openbox. SDL ignores
    // the frame of a full-screen window: it is changed while in a window.
    // SDL's X11 frame change maps the window anew, which a window manager may
    // place on another monitor: the display is the one it was on before.
    const int on = current_display();
    if (!window_mode && !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) {
        cover_display(on);
        SDL_SetWindowBordered(window, SDL_FALSE);
    }
    SDL_SetWindowFullscreen(window, window_mode ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (window_mode) {
        SDL_SetWindowBordered(window, SDL_TRUE);
        size_window(on);
    }
    // The pointer is no use in the game; over a full screen it only hides
    // a part of the picture.
    SDL_ShowCursor(window_mode ? SDL_ENABLE : SDL_DISABLE);
    in_window = window_mode;
    redraw_needed = true;
}

// Where the frame goes in the window's real pixels, and the whole multiple
// the sharp-bilinear filter first takes it to (0: no such step).
void prepare_fit()
{
    int w = frame_w, h = frame_h;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    fit = fit_picture(frame_w, frame_h, w, h);
    redraw_until_ms = static_cast<long long>(SDL_GetTicks64()) + 500;
    int factor = (fit.w + frame_w - 1) / frame_w;
    bool exact = fit.w == factor * frame_w && fit.h == factor * frame_h;
    if (fit.w < frame_w || exact || !SDL_RenderTargetSupported(renderer))
        factor = 0;
    if (factor != whole_factor) {
        if (whole_texture)
            SDL_DestroyTexture(whole_texture);
        whole_texture = nullptr;
        whole_factor = 0;
        if (factor > 0) {
            whole_texture = SDL_CreateTexture(renderer, frame_format(), SDL_TEXTUREACCESS_TARGET,
                                              frame_w * factor, frame_h * factor);
            if (whole_texture) {
                SDL_SetTextureScaleMode(whole_texture, SDL_ScaleModeLinear);
                whole_factor = factor;
            }
        }
    }
    // Below 1x the one step is a filtered reduction; at a whole multiple
    // every pixel is a sharp block.
    SDL_SetTextureScaleMode(frame_texture,
                            fit.w < frame_w ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    redraw_needed = true;
}

// Sharp-bilinear: nearest neighbour to the whole multiple at or above the
// fit, then one linear step down to the exact size. Every game pixel shows
// at the same size give or take the one screen pixel its edges share, and
// no row or column is lost at any scale.
void draw_picture()
{
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_Rect to{fit.x, fit.y, fit.w, fit.h};
    if (whole_texture && SDL_SetRenderTarget(renderer, whole_texture) == 0) {
        SDL_RenderCopy(renderer, frame_texture, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderCopy(renderer, whole_texture, nullptr, &to);
    } else {
        SDL_RenderCopy(renderer, frame_texture, nullptr, &to);
    }
    sdl_draw_overlay(renderer, to);
    SDL_RenderPresent(renderer);
    redraw_needed = false;
}

// The rows of the frame that differ from the texture's, sent as one band;
// false when none do.
bool upload_changes(BITMAP *frame)
{
    int pitch = frame_w * 4;
    int first = -1, last = -1;
    for (int y = 0; y < frame_h; ++y)
        if (std::memcmp(frame->line[y], &shown[std::size_t(y) * frame_w], pitch) != 0) {
            if (first < 0)
                first = y;
            last = y;
        }
    if (first < 0)
        return false;
    for (int y = first; y <= last; ++y)
        std::memcpy(&shown[std::size_t(y) * frame_w], frame->line[y], pitch);
    SDL_Rect rows{0, first, frame_w, last - first + 1};
    SDL_UpdateTexture(frame_texture, &rows, &shown[std::size_t(first) * frame_w], pitch);
    return true;
}


// The displays can change under the game (another monitor, the desktop's
// display settings). A window manager fits a full-screen window to its
// monitor (the new size comes as an event); without one the game covers its
// display again itself, and a window is fitted again on its display.
// Looked at a few times a second: one round trip.
bool same_displays(const std::vector<display_area> &now)
{
    if (now.size() != known_displays.size())
        return false;
    for (std::size_t i = 0; i < now.size(); ++i)
        if (!SDL_RectEquals(&now[i].bounds, &known_displays[i]))
            return false;
    return true;
}

void remember_displays(const std::vector<display_area> &now)
{
    known_displays.clear();
    for (const display_area &d : now)
        known_displays.push_back(d.bounds);
}

void follow_displays()
{
    follow_borders();
    long long now = SDL_GetTicks64();
    if (now < next_display_check_ms)
        return;
    next_display_check_ms = now + 250;
    std::vector<display_area> displays = displays_now();
    if (same_displays(displays))
        return;
    remember_displays(displays);
    if (in_window) {
        size_window(current_display());
    } else {
        SDL_SetWindowFullscreen(window, 0);
        cover_display(current_display());
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    prepare_fit();
}

} // namespace

bool sdl_window_key(int keycode, unsigned modifiers)
{
    bool alt = modifiers & KMOD_ALT, ctrl = modifiers & KMOD_CTRL;
    if (alt && (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER)) {
        switch_asked = true;
        return true;
    }
    // Alt+F4 where no window manager takes it first; Ctrl+Alt+End, the
    // emergency exit the game always had.
    if ((alt && keycode == SDLK_F4) || (alt && ctrl && keycode == SDLK_END)) {
        platform_request_stop(0);
        return true;
    }
    return false;
}

bool sdl_window_event(const SDL_Event &event)
{
    if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: platform_request_stop(0); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: prepare_fit(); break;
        case SDL_WINDOWEVENT_EXPOSED: redraw_needed = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: sdl_settings_focus_lost(); break;
        default: break;
        }
        return true;
    }
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
        redraw_needed = true;
        return true;
    }
    return false;
}

bool platform_set_mode()
{
    in_window = platform_settings.window;
    // Resizable: the picture is scaled into any size, and a window the
    // player cannot resize or maximise is one the desktop cannot fit.
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    int sdl_display = std::max(0, std::min(platform_settings.display, SDL_GetNumVideoDisplays() - 1));
    window = SDL_CreateWindow("vexhold", SDL_WINDOWPOS_CENTERED_DISPLAY(sdl_display),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(sdl_display), frame_w, frame_h, flags);
    if (!window) {
        ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, SDL_GetError());
        return false;
    }
    set_icon();
    desktop_watch_display();
    // On X11 without a GPU, SDL's own software renderer, its window surface
    // straight to the X server (XShm), not through OpenGL. (On X11 only:
    // elsewhere a window's surface goes through OpenGL anyway.)
    bool x11 = !std::strcmp(SDL_GetCurrentVideoDriver(), "x11");
    if (!x11 || desktop_gpu_device_present())
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer && x11 && !desktop_renderer_on_gpu(renderer)) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (!renderer && x11)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer)
        frame_texture = SDL_CreateTexture(renderer, frame_format(), SDL_TEXTUREACCESS_STREAMING,
                                          frame_w, frame_h);
    if (!frame_texture) {
        ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, SDL_GetError());
        return false;
    }
    std::vector<display_area> displays = displays_now();
    remember_displays(displays);
    asked_display = std::max(0, platform_settings.display);
    if (asked_display >= int(displays.size())) {
        std::string line = "no display " + std::to_string(asked_display) + " (there are " +
                           std::to_string(displays.size()) + ", from 0): playing on the first";
        print_message(line);
        asked_display = 0;
    }
    set_window_mode(in_window);
    desktop_show_window(window);
    prepare_fit();
    // The game draws into memory; `screen` is an 800x600 memory bitmap, as
    // on the other platforms, and the frame goes to the window from there.
    screen = create_bitmap(frame_w, frame_h);
    shown.assign(std::size_t(frame_w) * frame_h, 0);
    SDL_UpdateTexture(frame_texture, nullptr, shown.data(), frame_w * 4);
    return screen != nullptr;
}

void platform_present(BITMAP *frame)
{
    sdl_pump_events();
    if (switch_asked) {
        switch_asked = false;
        set_window_mode(!in_window);
        prepare_fit();
    } else {
        follow_displays();
    }
    if (!window)
        return;
    bool changed = upload_changes(frame);
    if (changed || redraw_needed || sdl_overlay_stale() ||
        static_cast<long long>(SDL_GetTicks64()) < redraw_until_ms)
        draw_picture();
}

void sdl_show_again()
{
    if (window && (redraw_needed || sdl_overlay_stale()))
        draw_picture();
}
