#!/bin/sh
# The web page's figures beside the desktop game's --low-power ones, in one run:
#   sh bench/web_run.sh [BUILD_DIR] [SITE_DIR]    (default: build build-web/site)
# Needs the desktop game built in BUILD_DIR and the site built by
# sh scripts/web.sh --build-only. Environment: DISPLAY_FROM (first display
# tried, 60), CPU_SECONDS (10), LOADS (5).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
site=$(cd "${2:-$here/../build-web/site}" && pwd)

. "$here/private_display.sh"
export XVFB_PID="$xvfb_pid"
cd "$build"
/usr/bin/python3 "$here/web_measure.py" "$site" 2>&1 | grep -v '^ALSA lib'
