// The game's desktop platform, input side: SDL's events, taken in order at
// the top of each update (and while a frame is shown or the game sleeps),
// go into Allegro's key array and key buffer as the page's do on the web, so
// a key down and up again between two updates still acts once; and every
// connected game controller is read through SDL's mapping of it.
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <allegro.h>

#include "platform/desktop/desktop_system.h"
#include "platform/desktop/player_settings.h"
#include "platform/desktop/sdl_platform.h"
#include "platform/file_bytes.h"
#include "platform/game_keys.h"
#include "platform/gamepad.h"
#include "platform/input_read.h"
#include "platform/key_taps.h"
#include "platform/record/session_record.h"

namespace {

// The keys of each of the game's keys, in game_keys' order: the player's
// (two at most, by SDL's key names: the key with that label), today's
// unless the settings move them.
SDL_Keycode key_codes[game_key_count][binding_slots];
bool keys_known = false;
// After a hold the pads count again only once they are let go.
bool pads_held_over = false;

// The game controllers open now, by SDL's instance id.
struct open_pad {
    SDL_JoystickID id;
    SDL_GameController *controller;
};
std::vector<open_pad> pads;

void learn_keys()
{
    const player_settings &s = sdl_player_settings();
    for (int c = 0; c < control_count; ++c)
        for (int slot = 0; slot < binding_slots; ++slot) {
            const std::string &name = s.keys[c].names[slot];
            key_codes[control_game_key(c)][slot] = name.empty() ? SDLK_UNKNOWN : SDL_GetKeyFromName(name.c_str());
        }
    keys_known = true;
}

int game_key_of(SDL_Keycode code)
{
    for (int i = 0; i < game_key_count; ++i)
        for (SDL_Keycode k : key_codes[i])
            if (k != SDLK_UNKNOWN && k == code)
                return i;
    return -1;
}

void on_key(const SDL_KeyboardEvent &event)
{
    bool down = event.type == SDL_KEYDOWN;
    if (down && event.repeat)
        return;
    if (down && sdl_window_key(event.keysym.sym, event.keysym.mod))
        return;
    // The settings screen and the pause first: while either is up every key
    // is theirs, a watcher's Space and Right too.
    if (sdl_settings_key(event))
        return;
    if (sdl_watch_key(event))
        return;
    int which = game_key_of(event.keysym.sym);
    if (which < 0) {
        // Any other key only ends the splash, through the key buffer.
        if (down)
            simulate_keypress(KEY_A << 8 | 'a');
        return;
    }
    const game_key &k = game_keys[which];
    // A key that goes down also enters the key buffer, as Allegro's
    // keyboard driver put it there.
    if (down && !key[k.scancode])
        simulate_keypress(k.scancode << 8 | k.ascii);
    key[k.scancode] = down;
    if (down)
        tap_note_press(k.scancode);
    // A playback reads the player's keys only in updates, and it may wait
    // long for a recorded pass to come due: the player's Esc ends it now.
    if (down && k.scancode == KEY_ESC && !platform_settings.play_path.empty())
        platform_request_stop(0);
}

void on_mouse_button(const SDL_MouseButtonEvent &event)
{
    if (event.button != SDL_BUTTON_LEFT)
        return;
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        mouse_b |= 1;
        tap_note_press(tap_slot_mouse);
    } else {
        mouse_b &= ~1;
    }
}

// A stick's position in the game's range, -128 to 128.
int stick(SDL_GameController *c, SDL_GameControllerAxis axis)
{
    return SDL_GameControllerGetAxis(c, axis) / 256;
}

int pair(SDL_GameController *c, SDL_GameControllerButton minus, SDL_GameControllerButton plus)
{
    return (SDL_GameControllerGetButton(c, plus) - SDL_GameControllerGetButton(c, minus)) * 128;
}

bool pressed(SDL_GameController *c, const binding &buttons)
{
    bool any = false;
    for (const std::string &name : buttons.names)
        if (!name.empty())
            any |= SDL_GameControllerGetButton(c, SDL_GameControllerGetButtonFromString(name.c_str())) != 0;
    return any;
}

// Every pad plays: each one's controls are ORed into the update's input.
void read_pads(input_state &input)
{
    const player_settings &s = sdl_player_settings();
    input_state from_pads{};
    for (const open_pad &p : pads) {
        SDL_GameController *c = p.controller;
        pad_state pad;
        pad.stick_x = stick(c, SDL_CONTROLLER_AXIS_LEFTX);
        pad.stick_y = stick(c, SDL_CONTROLLER_AXIS_LEFTY);
        pad.hat_x = pair(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        pad.hat_y = pair(c, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        pad.first_button = pressed(c, s.pad[pad_jump]);
        pad.back = pressed(c, s.pad[pad_back]);
        gamepad_to_input(pad, from_pads);
    }
    bool any = from_pads.esc || from_pads.space || from_pads.left || from_pads.right ||
               from_pads.up || from_pads.down;
    if (pads_held_over && any)
        return;
    pads_held_over = false;
    for (const game_key &k : game_keys)
        input.*k.held |= from_pads.*k.held;
    input.any_key |= from_pads.any_key;
}

// For the tests, which have no pads to plug in (and no uinput): with
// VEXHOLD_TEST_PADS naming a file, each line appended to it drives SDL's
// virtual joysticks, as a pad's driver would:
//   attach N controller|joystick   a pad with SDL's standard layout, or a
//                                  generic one (2 axes, 10 buttons, vendor
//                                  1209 product 7668: a mapping names it)
//   button N B 0|1, axis N A -32768..32767, detach N
struct test_pad {
    int number;
    SDL_Joystick *joystick;
};
std::vector<test_pad> test_pads;
std::string test_pad_lines;
long test_pad_offset = 0;

SDL_Joystick *test_pad_joystick(int number)
{
    for (const test_pad &p : test_pads)
        if (p.number == number)
            return p.joystick;
    return nullptr;
}

void run_test_pad_line(const std::string &line)
{
    char verb[16] = "", kind[16] = "";
    int number = 0, a = 0, b = 0;
    if (std::sscanf(line.c_str(), "%15s %d", verb, &number) != 2)
        return;
    SDL_Joystick *joystick = test_pad_joystick(number);
    std::string v = verb;
    if (v == "attach" && !joystick && std::sscanf(line.c_str(), "%*s %*d %15s", kind) == 1) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        if (std::string(kind) == "controller") {
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            desc.naxes = SDL_CONTROLLER_AXIS_MAX;
            desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        } else {
            desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
            desc.naxes = 2;
            desc.nbuttons = 10;
            desc.vendor_id = 0x1209;
            desc.product_id = 0x7668;
            desc.name = "vexhold test pad";
        }
        int index = SDL_JoystickAttachVirtualEx(&desc);
        if (SDL_Joystick *opened = index >= 0 ? SDL_JoystickOpen(index) : nullptr)
            test_pads.push_back({number, opened});
    } else if (v == "button" && joystick && std::sscanf(line.c_str(), "%*s %*d %d %d", &a, &b) == 2) {
        SDL_JoystickSetVirtualButton(joystick, a, Uint8(b));
    } else if (v == "axis" && joystick && std::sscanf(line.c_str(), "%*s %*d %d %d", &a, &b) == 2) {
        SDL_JoystickSetVirtualAxis(joystick, a, Sint16(b));
    } else if (v == "detach" && joystick) {
        SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
        for (std::size_t i = 0; i < test_pads.size(); ++i)
            if (test_pads[i].number == number)
                test_pads.erase(test_pads.begin() + long(i));
    }
}

void run_test_pads()
{
    static const char *path = std::getenv("VEXHOLD_TEST_PADS");
    if (!path || !SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        return;
    std::FILE *f = std::fopen(path, "r");
    if (!f)
        return;
    if (std::fseek(f, test_pad_offset, SEEK_SET) == 0) {
        int c;
        while ((c = std::fgetc(f)) != EOF) {
            ++test_pad_offset;
            if (c != '\n') {
                test_pad_lines += char(c);
                continue;
            }
            run_test_pad_line(test_pad_lines);
            test_pad_lines.clear();
        }
    }
    std::fclose(f);
}

// The player's mappings, beside SDL's own database and
// SDL_GAMECONTROLLERCONFIG, in the format of SDL's gamecontrollerdb.txt.
// The community's database for every system, some two thousand pads, is
// about half a megabyte in some two thousand lines; a file of more than
// 1 MiB or 4096 lines is no list of the player's pads, and is refused as
// a whole. SDL checks each mapping it adds against all those before it:
// 4096 distinct lines for this system take it about half a second, twice
// that as many four times as long. They go to SDL in slices of whole lines,
// with a stop request looked at in between.
const std::size_t max_mapping_bytes = std::size_t{1} << 20;
const long max_mapping_lines = 4096;
const std::size_t mapping_slice_bytes = 16 * 1024;

void refuse_mappings(const std::string &path, const char *why)
{
    std::string text = path + ": pad mappings not read (" + why + ")";
    print_message(text);
}

void add_player_mappings()
{
    std::string path = desktop_config_file("gamecontrollerdb.txt");
    if (path.empty() || file_missing(path.c_str()))
        return;
    std::vector<unsigned char> bytes;
    const char *why = nullptr;
    if (!read_file_bytes(path.c_str(), bytes, max_mapping_bytes, &why))
        return refuse_mappings(path, why == file_too_large ? "over 1 MiB, more than any list of pads"
                                     : why                 ? why
                                                           : "unreadable");
    if (std::count(bytes.begin(), bytes.end(), '\n') > max_mapping_lines)
        return refuse_mappings(path, "over 4096 lines, more than any list of pads");
    std::size_t at = 0;
    while (at < bytes.size() && !platform_stop_requested()) {
        std::size_t end = std::min(bytes.size(), at + mapping_slice_bytes);
        while (end < bytes.size() && bytes[end - 1] != '\n')
            ++end;
        SDL_GameControllerAddMappingsFromRW(SDL_RWFromConstMem(bytes.data() + at, int(end - at)), 1);
        at = end;
    }
}

} // namespace

void sdl_pad_event(const SDL_Event &event)
{
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        SDL_GameController *c = SDL_GameControllerOpen(event.cdevice.which);
        if (!c)
            return;
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        for (const open_pad &p : pads)
            if (p.id == id) {
                SDL_GameControllerClose(c);   // opened twice: SDL counts, we keep one
                return;
            }
        pads.push_back({id, c});
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        // A pad that goes releases everything it held: it is read no more.
        for (std::size_t i = 0; i < pads.size(); ++i)
            if (pads[i].id == event.cdevice.which) {
                SDL_GameControllerClose(pads[i].controller);
                pads.erase(pads.begin() + long(i));
                break;
            }
    }
}

void sdl_start_pads()
{
    // Pads are optional: without the subsystem the keyboard is enough.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return;
    add_player_mappings();
}

void sdl_pump_events()
{
    if (!keys_known)
        learn_keys();
    run_test_pads();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: on_key(event.key); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: on_mouse_button(event.button); break;
        case SDL_CONTROLLERBUTTONDOWN: sdl_settings_pad_button(event.cbutton); break;
        case SDL_CONTROLLERAXISMOTION: sdl_settings_pad_axis(event.caxis); break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED: sdl_pad_event(event); break;
        case SDL_QUIT:
            desktop_end_if_display_lost();
            platform_request_stop(0);
            break;
        default: sdl_window_event(event); break;
        }
    }
}

void sdl_keys_changed()
{
    keys_known = false;
}

void sdl_input_resumed()
{
    for (const game_key &k : game_keys)
        key[k.scancode] = 0;
    pads_held_over = true;
}

void platform_read_input(input_state &input)
{
    sdl_pump_events();
    read_allegro_input(input);
    take_input_taps(input);
    read_pads(input);
    std::lock_guard<std::timed_mutex> hold(session_guard);
    session_input(input);
}
