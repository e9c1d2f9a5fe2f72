#!/bin/sh
# Sets everything up and starts the game; arguments go to the game.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
cd build
exec ./vexhold "$@"
