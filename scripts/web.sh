#!/bin/sh
# Builds the web version of vexhold into build-web/ with Debian's own
# toolchain: installs emscripten (and node through it) when missing, fetches
# the Allegro 4.4, DUMB and zlib sources from the Debian archive through a private
# apt configuration under build-web/apt (the machine's apt sources are left
# alone), checks them against the archive's signed indexes, builds their
# cores for WebAssembly once into build-web/deps/prefix, then builds the game.
# A second run rebuilds only the game: the libraries are kept while their
# sources and flags are the same (build-web/deps/*.stamp). The game's page
# goes into build-web/site/ (and build-web/vexhold-web.zip), which is then
# served on 127.0.0.1, at the first free port from 8000 up, until Ctrl+C.
#   sh scripts/web.sh [--build-only]
# Safe to run again.
set -eu
cd "$(dirname "$0")/.."

serve=yes
case "${1:-}" in
    "") ;;
    --build-only) serve=no ;;
    *) echo "usage: sh scripts/web.sh [--build-only]" >&2; exit 2 ;;
esac
root=$(pwd)
out=$root/build-web
deps=$out/deps
prefix=$deps/prefix
jobs=$(nproc)

packages="emscripten cmake make debian-archive-keyring python3 brotli"
. scripts/install_missing.sh
. scripts/debian_archive.sh
# shellcheck disable=SC2086
install_missing $packages

# An optimised link runs acorn, from Debian's node modules.
export NODE_PATH=/usr/share/nodejs

# --- The library sources, from the Debian archive -----------------------
deps_out=$out
deps_tool=web.sh
. scripts/debian_sources.sh
allegro_tar=$(source_tarball allegro4.4)
dumb_tar=$(source_tarball libdumb)
zlib_tar=$(source_tarball zlib)

unpack "$allegro_tar" allegro
unpack "$dumb_tar" dumb
unpack "$zlib_tar" zlib

emcc_version=$(emcc --version | head -1)

# emcmake would run programs built at configure and build time with node
# and an option newer node refuses (--experimental-wasm-threads).
emulator="-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node)"

# --- Allegro 4.4: the C core, no drivers ---------------------------------
# Everything the library can add on top of its core is off: the web
# platform draws into memory bitmaps and brings its own input and sound.
# No constructor functions: allegro_init then registers the picture and
# font loaders itself, where a linker could drop a static library's
# constructors that nothing references.
allegro_flags="-DCMAKE_BUILD_TYPE=Release -DSHARED=off -DWANT_MODULES=off -DWANT_X11=off
 -DWANT_ALSA=off -DWANT_OSS=off -DWANT_JACK=off -DWANT_SGIAUDIO=off -DWANT_LINUX_CONSOLE=off
 -DWANT_ALLEGROGL=off -DWANT_LOADPNG=off -DWANT_LOGG=off -DWANT_JPGALLEG=off -DWANT_EXAMPLES=off
 -DWANT_TOOLS=off -DWANT_TESTS=off -DWANT_DOCS=off -DRT_LIBRARY=m -DALLEGRO_USE_CONSTRUCTOR=OFF"
allegro_key="$(basename "$allegro_tar") $emcc_version $allegro_flags"
if [ "$(cat "$deps/allegro.stamp" 2>/dev/null)" != "$allegro_key" ] ||
   [ ! -f "$prefix/lib/liballeg.a" ]; then
    echo "Building Allegro for WebAssembly (once; some minutes)"
    rm -rf "$deps/allegro-build" "$deps/allegro.stamp"
    # $allegro_flags is a list of options: split on purpose.
    # shellcheck disable=SC2086
    emcmake cmake -S "$deps/src/allegro" -B "$deps/allegro-build" $allegro_flags "$emulator" \
        "-DCMAKE_INSTALL_PREFIX=$prefix" >"$deps/allegro-configure.log" 2>&1 || {
        tail -30 "$deps/allegro-configure.log" >&2; exit 1; }
    cmake --build "$deps/allegro-build" -j "$jobs" >"$deps/allegro-build.log" 2>&1 || {
        tail -30 "$deps/allegro-build.log" >&2; exit 1; }
    cmake --install "$deps/allegro-build" >/dev/null
    echo "$allegro_key" > "$deps/allegro.stamp"
fi

# --- DUMB 0.9.3: its core, helpers and IT/XM/S3M/MOD readers, and the
# Allegro glue (aldmb) --------------------------------------------------
# Its sources are old C that newer compilers warn about at length.
dumb_cflags="-O2 -w"
dumb_key="$(basename "$dumb_tar") $emcc_version $dumb_cflags"
if [ "$(cat "$deps/dumb.stamp" 2>/dev/null)" != "$dumb_key" ] ||
   [ ! -f "$prefix/lib/libdumb.a" ] || [ ! -f "$prefix/lib/libaldmb.a" ]; then
    echo "Building DUMB for WebAssembly (once)"
    rm -rf "$deps/dumb-build" "$deps/dumb.stamp"
    mkdir -p "$deps/dumb-build/core" "$deps/dumb-build/allegro" "$prefix/lib" "$prefix/include"
    for part in core helpers it; do
        for c in "$deps/src/dumb/src/$part"/*.c; do
            # shellcheck disable=SC2086
            emcc $dumb_cflags -I"$deps/src/dumb/include" -c "$c" \
                -o "$deps/dumb-build/core/$part-$(basename "$c" .c).o"
        done
    done
    for c in "$deps/src/dumb/src/allegro"/*.c; do
        # shellcheck disable=SC2086
        emcc $dumb_cflags -I"$deps/src/dumb/include" -I"$prefix/include" -c "$c" \
            -o "$deps/dumb-build/allegro/$(basename "$c" .c).o"
    done
    rm -f "$prefix/lib/libdumb.a" "$prefix/lib/libaldmb.a"
    emar rcs "$prefix/lib/libdumb.a" "$deps/dumb-build/core"/*.o
    emar rcs "$prefix/lib/libaldmb.a" "$deps/dumb-build/allegro"/*.o
    cp "$deps/src/dumb/include/dumb.h" "$deps/src/dumb/include/aldumb.h" "$prefix/include/"
    echo "$dumb_key" > "$deps/dumb.stamp"
fi

# --- zlib: for the icon tool, which draws the page's icons under node, and
# the page's recording links (packed and unpacked) ---------------------------
zlib_cflags="-O2"
zlib_parts="adler32 crc32 deflate trees zutil compress inflate inftrees inffast"
zlib_key="$(basename "$zlib_tar") $emcc_version $zlib_cflags $zlib_parts"
if [ "$(cat "$deps/zlib.stamp" 2>/dev/null)" != "$zlib_key" ] || [ ! -f "$prefix/lib/libz.a" ]; then
    echo "Building zlib for WebAssembly (once)"
    rm -rf "$deps/zlib-build" "$deps/zlib.stamp"
    mkdir -p "$deps/zlib-build" "$prefix/lib" "$prefix/include"
    for part in $zlib_parts; do
        # shellcheck disable=SC2086
        emcc $zlib_cflags -c "$deps/src/zlib/$part.c" -o "$deps/zlib-build/$part.o"
    done
    rm -f "$prefix/lib/libz.a"
    emar rcs "$prefix/lib/libz.a" "$deps/zlib-build"/*.o
    cp "$deps/src/zlib/zlib.h" "$deps/src/zlib/zconf.h" "$prefix/include/"
    echo "$zlib_key" > "$deps/zlib.stamp"
fi

# --- The game -------------------------------------------------------------
# Built in build-web/ itself, which then holds the game's files (bmp/, xm/)
# as build/ does: vexhold-replay.js runs from there. Configured again until
# a configure has finished: one cut off after writing CMakeCache.txt leaves
# no Makefile behind, and the stamp is written only after it.
game_key="$emcc_version $emulator $prefix"
if [ "$(cat "$out/configure.stamp" 2>/dev/null)" != "$game_key" ] || [ ! -f "$out/Makefile" ]; then
    rm -f "$out/configure.stamp"
    emcmake cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$emulator" \
        "-DVEXHOLD_WEB_PREFIX=$prefix" >/dev/null
    echo "$game_key" >"$out/configure.stamp"
fi
cmake --build "$out" -j "$jobs"

[ "$serve" = yes ] || exit 0
# Debian's python3: the served site needs nothing else.
exec /usr/bin/python3 scripts/web_serve.py "$out/site"
