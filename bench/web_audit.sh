#!/bin/sh
# The page as the web's audit tools judge it: Lighthouse 12.2.3 (desktop and
# mobile presets; later ones need a newer node than Debian's) and axe-core
# (the menu, a run and the end card, on a desktop and a phone), both from
# npm into build-web/audit/, with Debian's chromium; then the bytes of a
# first visit and the frames a second in play beside a bare canvas loop.
#   sh bench/web_audit.sh [SITE_DIR]    (default: build-web/site)
# ONLY_RATES=1 measures the frame rates alone.
# Needs the site built by sh scripts/web.sh --build-only. Not a test.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
site=$(cd "${1:-$here/../build-web/site}" && pwd)
tools=$here/../build-web/audit

. "$here/../scripts/install_missing.sh"
install_missing chromium chromium-driver python3-selenium
# Some machines' node carries its own npm, which Debian's npm package conflicts with.
command -v npm >/dev/null || install_missing npm
if [ ! -f "$tools/node_modules/lighthouse/package.json" ] ||
   [ ! -f "$tools/node_modules/axe-core/axe.min.js" ]; then
    mkdir -p "$tools"
    npm install --prefix "$tools" --no-audit --no-fund --silent \
        lighthouse@12.2.3 axe-core@4.14 >/dev/null
fi
export CHROME_PATH=/usr/bin/chromium
exec /usr/bin/python3 "$here/web_audit.py" "$site" "$tools"
