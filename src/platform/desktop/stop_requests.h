// The ways the system can ask the game to end besides Exit and the window's
// close button: SIGINT, SIGTERM and SIGHUP. Each only records a stop
// request; the scene loop and the main flow then wind down and main returns
// 128 + the signal's number.
#pragma once

// Installs the handlers, leaving ignored whichever of the signals arrived
// ignored (a game started with `&` gets SIGINT ignored). Called first, before
// any library starts, so that a signal at any moment of start-up is a clean
// stop and never meets a library's own handler or its default action.
void install_stop_requests();
