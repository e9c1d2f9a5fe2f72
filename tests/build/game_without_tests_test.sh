#!/bin/sh
# The game builds and starts from a clean copy of the sources with the tests
# switched off and GoogleTest hidden, as on a player's machine that has only
# the game's own build dependencies. Asking for the tests without GoogleTest
# names the package to install.
#   game_without_tests_test.sh SOURCE_DIR
set -eu
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A clean copy: the sources only, none of the build folders.
mkdir "$work/src"
(cd "$source_dir" && tar cf - --exclude='./build*' --exclude=./.git --exclude=./debian/.debhelper .) |
    (cd "$work/src" && tar xf -)

fail() { echo "FAIL: $*" >&2; exit 1; }

if cmake -S "$work/src" -B "$work/with-tests" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE \
        >"$work/with-tests.log" 2>&1; then
    fail "configuring the tests without GoogleTest succeeded"
fi
grep -q "libgtest-dev" "$work/with-tests.log" ||
    fail "the configure error does not name libgtest-dev: $(cat "$work/with-tests.log")"

cmake -S "$work/src" -B "$work/build" -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE \
    -DVEXHOLD_WERROR=ON >"$work/configure.log" 2>&1 || fail "configure: $(cat "$work/configure.log")"
cmake --build "$work/build" -j "$(nproc)" --target vexhold >"$work/build.log" 2>&1 ||
    fail "build: $(tail -30 "$work/build.log")"
for f in vexhold bmp/leveltiles.bmp bmp/font.pcx xm/c1.xm xm/d.xm; do
    [ -s "$work/build/$f" ] || fail "the game build lacks $f"
done
for t in vexhold_tests art_tests music_module_tests vexhold-bench; do
    [ ! -e "$work/build/$t" ] && [ ! -e "$work/build/tests/$t" ] || fail "$t was built with tests off"
done

# The game itself runs: without a display it says so and ends with status 1.
status=0
(cd "$work/build" && env -u DISPLAY XDG_STATE_HOME="$work/state" ./vexhold) >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "no-display run ended with status $status"
grep -q "no DISPLAY" "$work/err" || fail "no-display message missing: $(cat "$work/err")"
echo "ok: game built and started without GoogleTest"
