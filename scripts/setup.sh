#!/bin/sh
# Installs the Debian packages that building (and, with --tests, testing)
# vexhold needs, when they are missing, then configures and builds it in
# build/. Without --tests it builds only what playing needs: the game and
# its pictures and music. With --tests it builds everything, warnings as
# errors, and a sanitizer build of the replay tool in build-asan/.
# --no-browsers leaves out what only the page's tests use (the browsers,
# their drivers, axe-core), for a machine that runs no page test.
# Safe to run again.
set -eu
cd "$(dirname "$0")/.."

tests=no
browsers=yes
for arg in "$@"; do
    case $arg in
        --tests) tests=yes ;;
        --no-browsers) browsers=no ;;
        *) echo "usage: $0 [--tests [--no-browsers]]" >&2; exit 2 ;;
    esac
done

packages="cmake g++ make pkgconf liballegro4-dev libdumb1-dev libaldmb1-dev zlib1g-dev libsdl2-dev"
if [ "$tests" = yes ]; then
    packages="$packages libgtest-dev python3 file xvfb xdotool x11-apps x11-utils imagemagick
              sox openmpt123 xmp openbox wmctrl x11-xserver-utils weston man-db desktop-file-utils appstream
              git debhelper dpkg-dev lintian"
    [ "$browsers" = no ] ||
        packages="$packages chromium chromium-driver python3-selenium firefox-esr webkit2gtk-driver"
fi

. scripts/install_missing.sh
# $packages is a list of package names: split on purpose.
# shellcheck disable=SC2086
install_missing $packages

# axe-core from npm, for the page's accessibility test (build-web/audit,
# where bench/web_audit.sh keeps it too).
if [ "$tests" = yes ] && [ "$browsers" = yes ] &&
    [ ! -f build-web/audit/node_modules/axe-core/axe.min.js ]; then
    # Some machines' node carries its own npm, which Debian's npm package conflicts with.
    command -v npm >/dev/null || install_missing npm
    mkdir -p build-web/audit
    # Without the registry everything else still sets up; the page's
    # accessibility test then fails, naming what is missing.
    npm install --prefix build-web/audit --no-audit --no-fund --silent axe-core@4.14 >/dev/null ||
        echo "setup.sh: axe-core could not be installed from npm; web.page_settings will fail" >&2
fi

jobs=$(nproc)
if [ "$tests" = yes ]; then
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXHOLD_SANITIZE=ON \
        -DBUILD_TESTING=ON >/dev/null
    cmake --build build-asan -j "$jobs" --target vexhold-replay
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
        -DVEXHOLD_WERROR=ON "-DVEXHOLD_SANITIZER_BUILD=$(pwd)/build-asan" >/dev/null
    cmake --build build -j "$jobs"
else
    # A build folder the tests configured keeps its tests; playing needs
    # only the game, so only the game is built.
    if [ -f build/CMakeCache.txt ]; then
        cmake -S . -B build >/dev/null
    else
        cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
    fi
    cmake --build build -j "$jobs" --target vexhold
fi
