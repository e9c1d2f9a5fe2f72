#!/bin/sh
# scripts/web.sh when a run went wrong before it, in a copy of the sources
# beside a copy of the web build's cached libraries and sources, with no
# network: a cached source whose checksum is off is refused (never built
# from), and a configure of the game cut off after writing CMakeCache.txt
# is finished by the next run. A stand-in cmake notes every call and builds
# only the `help` target, which needs a whole configure: nothing is compiled.
# usage: web_build_test.sh SOURCE_DIR WEB_BUILD_DIR
set -u
source_dir=$(cd "${1:?usage: web_build_test.sh SOURCE_DIR WEB_BUILD_DIR}" && pwd)
web=$(cd "${2:?usage: web_build_test.sh SOURCE_DIR WEB_BUILD_DIR}" && pwd)
ls "$web"/deps/*.stamp "$web"/deps/src/*.dsc >/dev/null 2>&1 ||
    { echo "no cached libraries in $web: run sh scripts/web.sh"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/src
mkdir -p "$copy/build-web/deps/src" "$work/bin"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | xargs -0 tar cf -) |
    tar xf - -C "$copy"
# What a run that built the libraries keeps, not their build folders.
cp -a "$web/apt" "$copy/build-web/"
cp -a "$web/deps/prefix" "$web"/deps/*.stamp "$copy/build-web/deps/"
cp -a "$web"/deps/src/*.dsc "$web"/deps/src/*.tar.* "$web"/deps/src/*.from "$copy/build-web/deps/src/"

real_cmake=$(command -v cmake)
cat >"$work/bin/cmake" <<EOF
#!/bin/sh
echo "\$*" >>"$work/cmake.log"
if [ "\$1" = --build ]; then
    exec "$real_cmake" --build "\$2" --target help >/dev/null
fi
"$real_cmake" "\$@" || exit
# Cut off after the cache was written, before the Makefile was.
[ -z "\${CUT_CONFIGURE:-}" ] || { rm -f "$copy/build-web/Makefile"; exit 143; }
EOF
chmod +x "$work/bin/cmake"

# web_sh [VAR=VALUE...]: web.sh --build-only in the copy with no network;
# sets status, its output in $work/out.
web_sh()
{
    netless="unshare -n"
    [ "$(id -u)" -eq 0 ] || netless="unshare -rn"
    : >"$work/cmake.log"
    status=0
    env PATH="$work/bin:$PATH" "$@" $netless sh "$copy/scripts/web.sh" --build-only \
        >"$work/out" 2>&1 </dev/null || status=$?
}

check_output=$work/out
. "$(dirname "$0")/check.sh"

# A cached .dsc with one byte changed: fetched again (here it cannot be) or
# refused, never kept.
dsc=$(ls "$copy"/build-web/deps/src/allegro4.4_*.dsc)
printf 'X' | dd of="$dsc" bs=1 seek=10 conv=notrunc 2>/dev/null
web_sh
check "a damaged .dsc is refused" \
    "[ $status -ne 0 ] && grep -q 'cannot fetch the allegro4.4 sources' '$work/out'"
check "a damaged .dsc is not kept" "[ ! -f '$dsc' ] || cmp -s '$dsc' '$web/deps/src/${dsc##*/}'"
check "nothing is configured or built after it" "[ ! -s '$work/cmake.log' ]"
cp "$web/deps/src/${dsc##*/}" "$dsc"

# A configure cut off: the cache is there, the Makefile is not.
web_sh CUT_CONFIGURE=1
check "the configure was cut" \
    "[ $status -ne 0 ] && [ -f '$copy/build-web/CMakeCache.txt' ] && [ ! -f '$copy/build-web/Makefile' ]"
web_sh
check "the next run configures again" "grep -q -- '-S . -B $copy/build-web' '$work/cmake.log'"
check "and builds" "[ $status -eq 0 ] && [ -f '$copy/build-web/Makefile' ]"

[ "$failures" -eq 0 ]
