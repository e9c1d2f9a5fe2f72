#!/bin/sh
# Installs the Debian packages that building (and, with --tests, testing)
# vexhold needs, when they are missing, then configures and builds it in
# build/. Safe to run again.
set -eu
cd "$(dirname "$0")/.."

packages="cmake g++ make pkg-config liballegro4-dev libdumb1-dev libaldmb1-dev"
if [ "${1:-}" = "--tests" ]; then
    packages="$packages libgtest-dev python3 file xvfb xdotool x11-apps imagemagick sox openmpt123 xmp"
fi

missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing >/dev/null
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
