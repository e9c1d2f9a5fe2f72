#!/bin/sh
# The WebAssembly replay tool under node against the native one, in one run,
# and the web build's sizes. No display needed.
#   sh bench/web.sh [BUILD_DIR] [WEB_BUILD_DIR]     (default: build, build-web)
# Environment: REPLAY_UPDATES (20000), REPLAY_RUNS (3).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
web=$(cd "${2:-$here/../build-web}" && pwd)
for program in "$build/vexhold-replay" "$web/vexhold-replay"; do
    [ -x "$program" ] || { echo "web.sh: $program is not built" >&2; exit 2; }
done
cd "$build"
echo "== headless replay, wasm under node ($(node --version)) against native"
python3 "$here/measure.py" web "$web"
