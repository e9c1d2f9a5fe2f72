// The one thing the web platform's files take from Emscripten's header, for
// building them natively in the tests.
#pragma once
#define EMSCRIPTEN_KEEPALIVE
