#!/bin/sh
# Installs the Debian packages that building (and, with --tests, testing)
# vexhold needs, when they are missing, then configures and builds it in
# build/ (and, with --tests, a sanitizer build of the replay tool in
# build-asan/). Safe to run again.
set -eu
cd "$(dirname "$0")/.."

packages="cmake g++ make pkg-config liballegro4-dev libdumb1-dev libaldmb1-dev"
if [ "${1:-}" = "--tests" ]; then
    packages="$packages libgtest-dev python3 file xvfb xdotool x11-apps x11-utils imagemagick
              sox openmpt123 xmp"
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

jobs=$(nproc)
extra=""
if [ "${1:-}" = "--tests" ]; then
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXHOLD_SANITIZE=ON >/dev/null
    cmake --build build-asan -j "$jobs" --target vexhold-replay
    extra="-DVEXHOLD_SANITIZER_BUILD=$(pwd)/build-asan"
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $extra >/dev/null
cmake --build build -j "$jobs"
