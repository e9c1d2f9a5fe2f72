#!/bin/sh
# Sets everything up and runs every test (ctest arguments, if any, choose
# which), then, for the whole suite, the Debian 13 stage.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh --tests
# The web build, for the replays under node and the page in a browser (label web).
sh scripts/web.sh --build-only
# The Windows build, for the replays under Wine (label windows).
sh scripts/windows.sh
cd build
ctest --output-on-failure -j 2 "$@"
# The whole suite (no ctest arguments) goes on to a clean Debian 13, in a
# chroot made for it: a build of its own, the tests that need no display
# and the package (not again when this already runs in such a chroot).
if [ $# -eq 0 ] && [ -z "${VEXHOLD_DEBIAN_STAGE:-}" ]; then
    cd ..
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo sh scripts/test-debian.sh trixie
fi
