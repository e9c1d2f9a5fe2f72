// The ways the player or the system can ask the game to end besides Exit:
// the window's close button (and the window manager's close request), and
// SIGINT, SIGTERM and SIGHUP. Each only records a stop request; the scene
// loop and the main flow then wind down and main returns its status.
#pragma once

// Notes which of the signals arrive ignored (a game started with `&` gets
// SIGINT ignored) before the library replaces their handlers. Call before
// allegro_init.
void remember_ignored_signals();

// Replaces the library's handlers (which shut the library down inside the
// handler, or abort) and its Ctrl+Alt+End with stop requests, and answers
// the close button. Call after allegro_init.
void install_stop_requests();
