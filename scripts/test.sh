#!/bin/sh
# Sets everything up and runs every test.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh --tests
cd build
ctest --output-on-failure -j 2 "$@"
