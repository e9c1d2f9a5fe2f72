#!/bin/sh
# Sets everything up and runs every test.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh --tests
# The web build, for the replays under node (label web).
sh scripts/web.sh
cd build
ctest --output-on-failure -j 2 "$@"
