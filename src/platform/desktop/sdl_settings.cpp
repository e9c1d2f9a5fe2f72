// The player's settings on the desktop: settings.ini read at start-up and
// written when the settings screen closes, the pause (P, Pause, the window
// losing focus) and the settings screen (F1, a pad's guide button or both
// shoulders). While either is up the game is held: no update runs, and the
// keys and buttons pressed go to the screen, never to the game. Both are
// drawn over the picture in the window's own pixels, never into the game's
// frame, so recordings, traces and frame sums are what they would be.
#include "platform/platform.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <SDL.h>
#include <allegro.h>

#include "platform/desktop/desktop_system.h"
#include "platform/desktop/player_settings.h"
#include "platform/desktop/sdl_platform.h"
#include "platform/desktop/settings_screen.h"
#include "platform/file_bytes.h"
#include "platform/gamepad.h"

namespace {

player_settings settings;        // as the game plays now
player_settings defaults;        // "Reset to defaults"
player_settings from_file;       // as read, before this run's options
std::string settings_path;       // "" with --no-settings or nowhere to keep it
bool save_failure_told = false;

std::atomic<int> music_percent{100};   // read on the audio thread

bool paused = false;
bool screen_open = false;
settings_screen shown_screen;
player_settings before_screen;

FONT *overlay_font = nullptr;
bool overlay_stale = false;   // the window shows an overlay that is no longer so
SDL_Texture *overlay_texture = nullptr;
// Drawn at half the frame's size and scaled like it: the game's 9-pixel
// font at twice its size, the size of the game's own text.
const int overlay_w = 400, overlay_h = 300;

std::string known_key(const std::string &name)
{
    SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    // F1 opens this screen and Pause pauses: no control can have them.
    if (key == SDLK_UNKNOWN || key == SDLK_F1 || key == SDLK_PAUSE)
        return "";
    return SDL_GetKeyName(key);
}

void apply_settings()
{
    music_percent.store(settings.mute ? 0 : settings.music_volume);
    // A recording is watched at the speed it was played at (Right: faster).
    if (platform_settings.play_path.empty())
        sdl_set_game_rate(settings.speed);
    sdl_keys_changed();
}

void read_settings_file()
{
    if (settings_path.empty() || file_missing(settings_path.c_str()))
        return;
    std::string name = shown_text(settings_path);
    std::vector<unsigned char> bytes;
    const char *why = nullptr;
    if (!read_file_bytes(settings_path.c_str(), bytes, max_settings_bytes, &why)) {
        print_message(name + ": settings not read (" +
                      (why == file_too_large ? "over 64 KiB, more than any settings file"
                       : why                 ? why
                                             : "unreadable") +
                      "): the defaults stand");
        return;
    }
    std::string text(bytes.begin(), bytes.end());
    for (const std::string &message : read_settings_text(text, settings, known_key))
        print_message(name + ": " + message + ": the default stands");
}

void save_settings()
{
    if (settings_path.empty())
        return;
    // This run's options hold for this run only, unless the screen changed them.
    player_settings kept = settings;
    if (platform_settings.music_volume >= 0 && kept.music_volume == platform_settings.music_volume)
        kept.music_volume = from_file.music_volume;
    if (platform_settings.speed > 0 && kept.speed == platform_settings.speed)
        kept.speed = from_file.speed;
    std::string why;
    if (desktop_write_config_file("settings.ini", settings_text(kept), why)) {
        from_file = kept;
        return;
    }
    if (!save_failure_told)
        print_message(shown_text(settings_path) + ": settings not saved (" + why +
                      "): they hold until the game ends");
    save_failure_told = true;
}

// The game is held while the pause or the screen is up.
void hold_changed(bool was_held)
{
    bool held = paused || screen_open;
    if (held != was_held) {
        sdl_hold_game(held, hold_player);
        if (!held)
            sdl_input_resumed();
    }
    overlay_stale = true;
}

void open_screen()
{
    bool was_held = paused || screen_open;
    if (screen_open)
        return;
    screen_open = true;
    paused = false;
    shown_screen = settings_screen{};
    before_screen = settings;
    hold_changed(was_held);
}

void close_screen()
{
    screen_open = false;
    apply_settings();
    if (settings != before_screen)
        save_settings();
    hold_changed(true);
}

void set_paused(bool now)
{
    bool was_held = paused || screen_open;
    paused = now;
    hold_changed(was_held);
}

void act(screen_action action)
{
    bool closes = screen_act(shown_screen, settings, action, defaults);
    // The music follows the screen at once, so the player hears the change.
    music_percent.store(settings.mute ? 0 : settings.music_volume);
    overlay_stale = true;
    if (closes)
        close_screen();
}

bool is_control_key(SDL_Keycode key, int control)
{
    for (const std::string &name : settings.keys[control].names)
        if (!name.empty() && SDL_GetKeyFromName(name.c_str()) == key)
            return true;
    return false;
}

// The screen's keys: the arrows, Enter and Esc, and the player's own keys
// for the same controls.
bool screen_key_action(SDL_Keycode key, screen_action &action)
{
    struct pair_row {
        SDL_Keycode fixed, other;
        int control;
        screen_action action;
    };
    static const pair_row rows[] = {
        {SDLK_UP, SDLK_UP, control_up, screen_action::up},
        {SDLK_DOWN, SDLK_DOWN, control_down, screen_action::down},
        {SDLK_LEFT, SDLK_LEFT, control_left, screen_action::left},
        {SDLK_RIGHT, SDLK_RIGHT, control_right, screen_action::right},
        {SDLK_RETURN, SDLK_KP_ENTER, control_jump, screen_action::pick},
        {SDLK_ESCAPE, SDLK_F1, control_back, screen_action::close},
    };
    for (const pair_row &row : rows)
        if (key == row.fixed || key == row.other || is_control_key(key, row.control)) {
            action = row.action;
            return true;
        }
    return false;
}

bool pause_key(SDL_Keycode key)
{
    if (key == SDLK_PAUSE)
        return true;
    for (int c = 0; c < control_count; ++c)
        if (is_control_key(key, c))
            return false;   // P on a control of the player's choice plays
    return key == SDLK_p;
}

// The left stick as a d-pad on the screen: one step each time it leans.
int stick_leaning[2] = {0, 0};

} // namespace

void sdl_load_settings()
{
    defaults = default_settings(platform_settings.pause_on_focus_loss ||
                                desktop_pause_on_focus_loss_by_default());
    settings = defaults;
    if (!platform_settings.no_settings)
        settings_path = desktop_config_file("settings.ini");
    read_settings_file();
    from_file = settings;
    if (platform_settings.music_volume >= 0)
        settings.music_volume = platform_settings.music_volume;
    if (platform_settings.speed > 0)
        settings.speed = platform_settings.speed;
    apply_settings();
}

const player_settings &sdl_player_settings()
{
    return settings;
}

int sdl_music_percent()
{
    return music_percent.load(std::memory_order_relaxed);
}

bool sdl_player_holds()
{
    return paused || screen_open;
}

bool sdl_settings_key(const SDL_KeyboardEvent &event)
{
    bool down = event.type == SDL_KEYDOWN;
    SDL_Keycode key = event.keysym.sym;
    if (!screen_open && !paused) {
        if (down && key == SDLK_F1)
            open_screen();
        else if (down && pause_key(key))
            set_paused(true);
        return sdl_player_holds();
    }
    if (!down || event.repeat)
        return true;
    if (paused) {
        if (key == SDLK_F1)
            open_screen();
        else if (pause_key(key))
            set_paused(false);
        return true;
    }
    if (shown_screen.mode == settings_screen::waiting_key && key != SDLK_ESCAPE) {
        std::string name = known_key(SDL_GetKeyName(key));
        if (!name.empty())
            screen_key(shown_screen, settings, name);
        overlay_stale = true;
        return true;
    }
    screen_action action;
    if (screen_key_action(key, action))
        act(action);
    return true;
}

void sdl_settings_pad_button(const SDL_ControllerButtonEvent &event)
{
    if (event.type != SDL_CONTROLLERBUTTONDOWN)
        return;
    auto button = SDL_GameControllerButton(event.button);
    SDL_GameController *pad = SDL_GameControllerFromInstanceID(event.which);
    auto other_shoulder = button == SDL_CONTROLLER_BUTTON_LEFTSHOULDER    ? SDL_CONTROLLER_BUTTON_RIGHTSHOULDER
                          : button == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER ? SDL_CONTROLLER_BUTTON_LEFTSHOULDER
                                                                          : SDL_CONTROLLER_BUTTON_INVALID;
    // Both shoulders together, for pads whose guide button the system keeps.
    bool opens = button == SDL_CONTROLLER_BUTTON_GUIDE ||
                 (other_shoulder != SDL_CONTROLLER_BUTTON_INVALID && pad &&
                  SDL_GameControllerGetButton(pad, other_shoulder));
    if (!screen_open) {
        if (opens)
            open_screen();
        else if (paused && (button == SDL_CONTROLLER_BUTTON_A || button == SDL_CONTROLLER_BUTTON_START))
            set_paused(false);
        return;
    }
    if (shown_screen.mode == settings_screen::waiting_button) {
        const char *name = SDL_GameControllerGetStringForButton(button);
        screen_button(shown_screen, settings, name ? name : "");
        overlay_stale = true;
        return;
    }
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: act(screen_action::up); break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: act(screen_action::down); break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: act(screen_action::left); break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: act(screen_action::right); break;
    case SDL_CONTROLLER_BUTTON_A: act(screen_action::pick); break;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START:
    case SDL_CONTROLLER_BUTTON_GUIDE: act(screen_action::close); break;
    default: break;
    }
}

void sdl_settings_pad_axis(const SDL_ControllerAxisEvent &event)
{
    int axis = event.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : event.axis == SDL_CONTROLLER_AXIS_LEFTY ? 1 : -1;
    if (axis < 0)
        return;
    int lean = event.value / 256 < -pad_dead_zone ? -1 : event.value / 256 > pad_dead_zone ? 1 : 0;
    if (lean == stick_leaning[axis])
        return;
    stick_leaning[axis] = lean;
    if (!screen_open || lean == 0 || shown_screen.mode != settings_screen::choosing)
        return;
    if (axis == 0)
        act(lean < 0 ? screen_action::left : screen_action::right);
    else
        act(lean < 0 ? screen_action::up : screen_action::down);
}

void sdl_settings_focus_lost()
{
    if (settings.pause_on_focus_loss && !sdl_player_holds())
        set_paused(true);
}

void platform_use_font(FONT *font)
{
    overlay_font = font;
}

bool sdl_overlay_stale()
{
    return overlay_stale;
}

namespace {

void draw_overlay_text(BITMAP *into)
{
    const int white = makecol32(255, 255, 255), yellow = makecol32(255, 220, 64),
              grey = makecol32(170, 170, 170);
    if (paused) {
        textout_centre_ex(into, overlay_font, "PAUSED", overlay_w / 2, 130, white, -1);
        textout_centre_ex(into, overlay_font, "P: play on    F1: settings", overlay_w / 2, 150, grey, -1);
        return;
    }
    textout_centre_ex(into, overlay_font, "Settings", overlay_w / 2, 12, white, -1);
    int y = 34;
    for (int item = 0; item < screen_item_count; ++item) {
        screen_line line = screen_text(shown_screen, settings, item);
        int colour = item == shown_screen.selected ? yellow : white;
        if (item == shown_screen.selected)
            textout_ex(into, overlay_font, ">", 12, y, colour, -1);
        textout_ex(into, overlay_font, line.label.c_str(), 22, y, colour, -1);
        textout_ex(into, overlay_font, line.value.c_str(), 236, y, colour, -1);
        y += item == item_pause_on_focus_loss || item == item_first_pad - 1 || item == item_reset - 1 ? 16 : 13;
    }
    textout_centre_ex(into, overlay_font, "Up, Down: choose   Left, Right: change", overlay_w / 2, 262, grey, -1);
    textout_centre_ex(into, overlay_font, "Enter or A: pick   Esc or B: close", overlay_w / 2, 276, grey, -1);
}

// The overlay as the texture holds it: the game's font drawn by Allegro,
// then given alpha: a dark veil over the picture, the text opaque.
void fill_overlay_texture()
{
    BITMAP *text = create_bitmap_ex(32, overlay_w, overlay_h);
    if (!text)
        return;
    clear_to_color(text, 0);
    if (overlay_font)
        draw_overlay_text(text);
    std::vector<Uint32> pixels(std::size_t(overlay_w) * overlay_h);
    Uint32 veil = (paused ? 0x90u : 0xd0u) << 24;
    for (int y = 0; y < overlay_h; ++y)
        for (int x = 0; x < overlay_w; ++x) {
            int c = _getpixel32(text, x, y);
            pixels[std::size_t(y) * overlay_w + x] =
                c == 0 ? veil
                       : 0xff000000u | Uint32(getr32(c)) << 16 | Uint32(getg32(c)) << 8 | Uint32(getb32(c));
        }
    destroy_bitmap(text);
    SDL_UpdateTexture(overlay_texture, nullptr, pixels.data(), overlay_w * 4);
}

} // namespace

void sdl_draw_overlay(SDL_Renderer *renderer, const SDL_Rect &to)
{
    bool stale = overlay_stale;
    overlay_stale = false;
    if (!sdl_player_holds())
        return;
    if (!overlay_texture) {
        overlay_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                            overlay_w, overlay_h);
        if (!overlay_texture)
            return;
        SDL_SetTextureBlendMode(overlay_texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(overlay_texture, SDL_ScaleModeNearest);
        stale = true;
    }
    if (stale)
        fill_overlay_texture();
    SDL_RenderCopy(renderer, overlay_texture, nullptr, &to);
}
