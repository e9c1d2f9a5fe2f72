#!/bin/sh
# Sets everything up and starts the game.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
if [ -z "${DISPLAY:-}" ]; then
    echo "vexhold is built (build/vexhold), but there is no display to show it on:" >&2
    echo "run this from a graphical desktop session (DISPLAY is not set)." >&2
    exit 1
fi
cd build
exec ./vexhold
