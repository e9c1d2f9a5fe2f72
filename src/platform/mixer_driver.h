// A digital sound driver over Allegro's own software mixer, for platforms
// whose sound device pulls the mixed blocks itself (the desktop's SDL audio
// thread, the page's Web Audio node): DUMB's Allegro glue streams into it
// exactly as into a sound card's driver.
#pragma once

#include <allegro.h>

DIGI_DRIVER mixer_driver(int id, const char *name, int (*init)(int input, int voices),
                         void (*exit)(int input), int (*buffer_size)());
