// The game's desktop platform, picture side: the window (or the desktop's
// own full screen: never a mode switch), and each finished 800x600 frame
// uploaded once and scaled by SDL's renderer (the GPU, or SDL's software
// renderer where there is none) to the largest 4:3 that fits, centred on
// black, in step with the display's refresh where the driver offers it.
#include "platform/platform.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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

long long next_size_check_ms = 0;
int known_screen_w = 0, known_screen_h = 0;   // the X screen when last looked at

// The screen's size now, where SDL's idea of it may be stale (X11).
bool screen_size_now(int &w, int &h)
{
    return desktop_screen_size(window, w, h);
}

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

// A window at the largest whole scale of the frame that fits the desktop's
// work area, counted in real pixels (unless --scale says).
void size_window()
{
    double density = pixel_density();
    int scale = platform_settings.scale;
    if (scale == 0) {
        SDL_Rect area;
        int display = std::max(0, SDL_GetWindowDisplayIndex(window));
        int screen_w, screen_h;
        if (SDL_GetDisplayUsableBounds(display, &area) != 0) {
            area.w = frame_w;
            area.h = frame_h;
        }
        // SDL keeps the work area of the screen's first size.
        if (screen_size_now(screen_w, screen_h)) {
            area.w = std::min(area.w, screen_w);
            area.h = std::min(area.h, screen_h);
        }
        scale = whole_scale(frame_w, frame_h, int(area.w * density), int(area.h * density),
                                max_window_scale);
    }
    int w = int(frame_w * scale / density + 0.5), h = int(frame_h * scale / density + 0.5);
    SDL_SetWindowSize(window, w, h);
    // Centred on the screen of now (SDL's idea of it may be older).
    int screen_w, screen_h;
    if (screen_size_now(screen_w, screen_h))
        SDL_SetWindowPosition(window, std::max(0, (screen_w - w) / 2), std::max(0, (screen_h - h) / 2));
    else
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

// Without a window manager nothing acts on the full-screen state: the
// window covers the screen because it is made that size at its corner.
void cover_display()
{
    SDL_Rect bounds{0, 0, 0, 0};
    if (!screen_size_now(bounds.w, bounds.h) &&
        SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &bounds) != 0)
        return;
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
}

void set_window_mode(bool window_mode)
{
    if (!window_mode && !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN))
        cover_display();
    // Full screen has no frame: libdecor's GTK frame (SDL 2.30 and later on
    // Wayland) otherwise stays around a full-screen window, and on weston
    // shifts the picture up and left by its shadow's width. SDL ignores the
    // frame of a full-screen window: it is changed while in a window.
    if (!window_mode)
        SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowFullscreen(window, window_mode ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (window_mode)
        SDL_SetWindowBordered(window, SDL_TRUE);
    if (window_mode)
        size_window();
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


// The screen can change size under the game (another monitor, the
// desktop's display settings). A window manager fits a full-screen window
// to it (the new size comes as an event); without one the game covers the
// new size itself, and a window takes its largest whole scale on it.
// Looked at a few times a second: one round trip.
void follow_screen_size()
{
    long long now = SDL_GetTicks64();
    if (now < next_size_check_ms)
        return;
    next_size_check_ms = now + 250;
    int screen_w, screen_h;
    if (!screen_size_now(screen_w, screen_h) || (screen_w == known_screen_w && screen_h == known_screen_h))
        return;
    known_screen_w = screen_w;
    known_screen_h = screen_h;
    if (in_window) {
        if (platform_settings.scale == 0)
            size_window();
    } else {
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowPosition(window, 0, 0);
        SDL_SetWindowSize(window, screen_w, screen_h);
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
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    window = SDL_CreateWindow("vexhold", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, frame_w,
                              frame_h, flags);
    if (!window) {
        ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, SDL_GetError());
        return false;
    }
    set_icon();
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
    screen_size_now(known_screen_w, known_screen_h);
    set_window_mode(in_window);
    SDL_ShowWindow(window);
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
        follow_screen_size();
    }
    if (!window)
        return;
    bool changed = upload_changes(frame);
    if (changed || redraw_needed || static_cast<long long>(SDL_GetTicks64()) < redraw_until_ms)
        draw_picture();
}
