// The game's platform, input side: the keyboard and mouse of this update.
#include "platform/platform.h"

#include "platform/allegro_platform.h"
#include "platform/input_read.h"
#include "platform/session_record.h"

void platform_read_input(input_state &input)
{
    read_allegro_input(input);
    session_input(input);
}
