#!/bin/sh
# Builds vexhold for 64-bit Windows into build-windows/ with Debian's own
# cross toolchain: installs mingw-w64 (the posix thread model) and Wine when
# missing, fetches the Allegro 4.4, DUMB, zlib and SDL2 sources from the
# Debian archive through a private apt configuration under
# build-windows/apt (see scripts/debian_sources.sh), checks them against the
# archive's signed indexes, builds them once, statically, into
# build-windows/deps/prefix, then builds the game (vexhold.exe, on SDL2 as
# on Linux), vexhold-replay.exe and the asset generators, which run under
# Wine (in a Wine prefix of their own, build-windows/wineprefix), so the
# pictures and modules are the Windows build's own. A second run rebuilds only the game: the libraries are kept while
# their sources and flags are the same (build-windows/deps/*.stamp).
#   sh scripts/windows.sh
# Safe to run again.
set -eu
cd "$(dirname "$0")/.."

case "${1:-}" in
    "") ;;
    *) echo "usage: sh scripts/windows.sh" >&2; exit 2 ;;
esac
root=$(pwd)
out=$root/build-windows
deps=$out/deps
prefix=$deps/prefix
# Two at most: other builds share the machine.
jobs=2

host=x86_64-w64-mingw32
packages="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
 wine wine64 cmake make debian-archive-keyring unzip"
. scripts/install_missing.sh
. scripts/debian_archive.sh
# shellcheck disable=SC2086
install_missing $packages

# --- The library sources, from the Debian archive -----------------------
deps_out=$out
deps_tool=windows.sh
. scripts/debian_sources.sh
allegro_tar=$(source_tarball allegro4.4)
dumb_tar=$(source_tarball libdumb)
zlib_tar=$(source_tarball zlib)
sdl_tar=$(source_tarball libsdl2)
unpack "$allegro_tar" allegro
unpack "$dumb_tar" dumb
unpack "$zlib_tar" zlib
unpack "$sdl_tar" sdl2

cc=$host-gcc-posix
toolchain=$root/cmake/mingw_w64_toolchain.cmake
compiler_version="$($cc --version | head -1) $(sha256sum < "$toolchain")"
mkdir -p "$prefix/lib" "$prefix/include"

# Runs a library's step quietly into a log, which is shown when it fails.
logged()
{
    log=$1
    shift
    "$@" >"$log" 2>&1 || { tail -30 "$log" >&2; exit 1; }
}

# True when library $1 was built from what its stamp names ($2: the tarball,
# the compiler and the flags) and its files ($3... in the prefix's lib/) are
# there.
built()
{
    name=$1
    key=$2
    shift 2
    [ "$(cat "$deps/$name.stamp" 2>/dev/null)" = "$key" ] || return 1
    for library in "$@"; do
        [ -f "$prefix/lib/$library" ] || return 1
    done
}

# Configures, builds and installs library $1 (its sources in deps/src/$1)
# with its own CMake build and the options in $2, and stamps it with $3.
cmake_library()
{
    echo "Building $1 for Windows (once; some minutes)"
    rm -rf "$deps/$1-build" "$deps/$1.stamp"
    # $2 is a list of options: split on purpose.
    # shellcheck disable=SC2086
    logged "$deps/$1-configure.log" cmake -S "$deps/src/$1" -B "$deps/$1-build" \
        "-DCMAKE_TOOLCHAIN_FILE=$toolchain" $2 "-DCMAKE_INSTALL_PREFIX=$prefix"
    logged "$deps/$1-build.log" cmake --build "$deps/$1-build" -j "$jobs"
    cmake --install "$deps/$1-build" >/dev/null
    echo "$3" > "$deps/$1.stamp"
}

# Compiles C files ($3...) into a static library $prefix/lib/$2 with the
# flags in $1.
static_library()
{
    flags=$1
    library=$2
    shift 2
    objects=$deps/$library.o
    rm -rf "$objects" "${prefix:?}/lib/$library"
    mkdir -p "$objects"
    for c in "$@"; do
        # The name's folder too: DUMB has files of one name in two folders.
        object=$objects/$(basename "$(dirname "$c")")-$(basename "$c" .c).o
        # shellcheck disable=SC2086
        $cc $flags -c "$c" -o "$object"
    done
    $host-ar rcs "$prefix/lib/$library" "$objects"/*.o
}

# --- Allegro 4.4: the core ------------------------------------------------
# Built with its Windows drivers, which nothing here starts: the replay
# tool runs the library with no system driver, and the game's window,
# keys and sound come from SDL2. Drawing, the bitmap loaders and the mixer
# are what is used. No addons, tools or examples.
allegro_flags="-DCMAKE_BUILD_TYPE=Release -DSHARED=off -DWANT_MODULES=off
 -DWANT_ALLEGROGL=off -DWANT_LOADPNG=off -DWANT_LOGG=off -DWANT_JPGALLEG=off -DWANT_EXAMPLES=off
 -DWANT_TOOLS=off -DWANT_TESTS=off -DWANT_DOCS=off -Wno-dev"
allegro_key="$(basename "$allegro_tar") $compiler_version $allegro_flags"
built allegro "$allegro_key" liballeg.a || cmake_library allegro "$allegro_flags" "$allegro_key"

# --- DUMB 0.9.3: its core, helpers and IT/XM/S3M/MOD readers, and the
# Allegro glue (aldmb) --------------------------------------------------
# Its sources are old C that newer compilers warn about at length.
dumb_cflags="-O2 -w -DALLEGRO_STATICLINK"
dumb_key="$(basename "$dumb_tar") $compiler_version $dumb_cflags"
if ! built dumb "$dumb_key" libdumb.a libaldmb.a; then
    echo "Building DUMB for Windows (once)"
    rm -f "$deps/dumb.stamp"
    dumb=$deps/src/dumb/src
    static_library "$dumb_cflags -I$deps/src/dumb/include" libdumb.a \
        "$dumb"/core/*.c "$dumb"/helpers/*.c "$dumb"/it/*.c
    static_library "$dumb_cflags -I$deps/src/dumb/include -I$prefix/include" libaldmb.a \
        "$dumb"/allegro/*.c
    cp "$deps/src/dumb/include/dumb.h" "$deps/src/dumb/include/aldumb.h" "$prefix/include/"
    echo "$dumb_key" > "$deps/dumb.stamp"
fi

# --- zlib: for the icon tool ------------------------------------------------
zlib_cflags="-O2"
zlib_key="$(basename "$zlib_tar") $compiler_version $zlib_cflags"
if ! built zlib "$zlib_key" libz.a; then
    echo "Building zlib for Windows (once)"
    rm -f "$deps/zlib.stamp"
    z=$deps/src/zlib
    static_library "$zlib_cflags" libz.a "$z/adler32.c" "$z/crc32.c" "$z/deflate.c" \
        "$z/trees.c" "$z/zutil.c" "$z/compress.c"
    cp "$z/zlib.h" "$z/zconf.h" "$prefix/include/"
    echo "$zlib_key" > "$deps/zlib.stamp"
fi

# --- SDL2: the game's window, keys, pads and sound on Windows -------------
# Static, with the Windows drivers it picks from at run time; no tests, no
# Vulkan or OpenGL ES (the game hands SDL a finished frame).
sdl_flags="-DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
 -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF -DSDL_CCACHE=OFF -DSDL2_DISABLE_UNINSTALL=ON"
sdl_key="$(basename "$sdl_tar") $compiler_version $sdl_flags"
built sdl2 "$sdl_key" libSDL2.a || cmake_library sdl2 "$sdl_flags" "$sdl_key"

# --- The game ---------------------------------------------------------------
# Programs built here run under Wine from a prefix of their own, quietly.
# CMake runs the asset generators through it as the cross-compiling
# emulator; build-windows/vexhold-replay runs the replay tool through it.
cat > "$out/wine-run.new" <<EOF
#!/bin/sh
# Runs a Windows program of this build under Wine, in the build's own Wine prefix.
WINEPREFIX='$out/wineprefix' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' exec wine "\$@"
EOF
chmod +x "$out/wine-run.new"
mv "$out/wine-run.new" "$out/wine-run"
# The prefix is made here, once and whole, rather than by the first two
# generators the build starts side by side. (Its note that 32-bit Wine is
# missing is noise: only 64-bit programs run here.)
if [ ! -f "$out/wineprefix/system.reg" ]; then
    echo "Making the Wine prefix (once)"
    "$out/wine-run" wineboot --init >/dev/null 2>&1
    WINEPREFIX="$out/wineprefix" wineserver -w
fi
cmake -S . -B "$out" "-DCMAKE_TOOLCHAIN_FILE=$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF "-DCMAKE_CROSSCOMPILING_EMULATOR=$out/wine-run" \
    "-DVEXHOLD_WINDOWS_PREFIX=$prefix" >/dev/null
cmake --build "$out" -j "$jobs"
