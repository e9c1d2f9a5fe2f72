// Watching a recording (--play): Space pauses and resumes, Right held plays
// four times as fast. They act on the game's clock only; what is replayed
// comes from the recording, and these keys never reach the game's input.
#include <SDL.h>

#include "platform/desktop/sdl_platform.h"

namespace {

bool paused = false;

} // namespace

bool sdl_watch_key(const SDL_KeyboardEvent &event)
{
    if (platform_settings.play_path.empty())
        return false;
    bool down = event.type == SDL_KEYDOWN;
    switch (event.keysym.scancode) {
    case SDL_SCANCODE_SPACE:
        if (down && !event.repeat) {
            paused = !paused;
            sdl_hold_game(paused);
        }
        return true;
    case SDL_SCANCODE_RIGHT:
        if (!event.repeat)
            sdl_set_game_rate(down ? 400 : 100);
        return true;
    default:
        return false;
    }
}
