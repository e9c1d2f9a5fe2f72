#!/bin/sh
# Sets everything up and runs every test.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh --tests
# The web build, for the replays under node and the page in a browser (label web).
sh scripts/web.sh --build-only
cd build
ctest --output-on-failure -j 2 "$@"
