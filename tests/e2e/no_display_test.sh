#!/bin/bash
# Without a display the game cannot show anything: it must say so plainly on
# stderr and end with status 1, not hang or crash.
# usage: no_display_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
cd "${1:?usage: no_display_test.sh BUILD_DIR}"
[ -x ./vexhold ] || fail "no ./vexhold in $PWD"

home=$(make_home file)
status=0
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" timeout -k 5 60 ./vexhold \
    >"$e2e_tmp/stdout" 2>"$e2e_tmp/stderr" </dev/null || status=$?
[ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "the game hung without a display"
[ "$status" -eq 1 ] || fail "status $status without a display, not 1"
grep -q '^vexhold: .*DISPLAY' "$e2e_tmp/stderr" ||
    fail "no clear message about the missing display on stderr: $(cat "$e2e_tmp/stderr")"
[ ! -s "$e2e_tmp/stdout" ] || fail "the game printed on stdout: $(head -3 "$e2e_tmp/stdout")"
pass "no display: $(grep '^vexhold:' "$e2e_tmp/stderr"), status 1"

# --help and --version need no display.
for option in --help --version; do
    status=0
    env -u DISPLAY ./vexhold "$option" >"$e2e_tmp/stdout" 2>"$e2e_tmp/stderr" </dev/null || status=$?
    [ "$status" -eq 0 ] || fail "$option without a display: status $status"
    grep -q '^vexhold\|^usage: vexhold' "$e2e_tmp/stdout" || fail "$option printed: $(cat "$e2e_tmp/stdout")"
    [ ! -s "$e2e_tmp/stderr" ] || fail "$option wrote to stderr: $(cat "$e2e_tmp/stderr")"
done
pass "--help and --version answer without a display"
