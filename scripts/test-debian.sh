#!/bin/sh
# Builds and tests vexhold in a clean Debian root of another suite, made here
# with mmdebstrap (the buildd variant) from the Debian archive this machine
# uses, and removed again at the end, whatever happens.
#   sh scripts/test-debian.sh [SUITE] [--all]
# SUITE is trixie (Debian 13) unless told; sid is unstable. Inside: the same
# set-up as scripts/test.sh (warnings as errors, everything built), the tests
# that need no display, then the Debian package built and checked by that
# suite's lintian. --all runs the README's test command there instead
# (scripts/test.sh: every test, the display ones included).
# Needs root (the chroot, its mounts); installs mmdebstrap when missing.
# VEXHOLD_DEBIAN_MIRROR overrides the archive's address (scripts/debian_archive.sh).
set -eu
cd "$(dirname "$0")/.."

suite=trixie
all=no
for arg in "$@"; do
    case $arg in
        --all) all=yes ;;
        -*) echo "usage: $0 [SUITE] [--all]" >&2; exit 2 ;;
        *) suite=$arg ;;
    esac
done
[ "$(id -u)" -eq 0 ] || { echo "$0: run it as root: it makes a chroot" >&2; exit 2; }

. scripts/install_missing.sh
. scripts/debian_archive.sh
install_missing mmdebstrap

work=$(mktemp -d "${TMPDIR:-/var/tmp}/vexhold-$suite.XXXXXX")
root="$work/root"
# Everything runs in a mount namespace of its own, so its mounts go with it;
# this still takes down any that outlived it before removing the folder, and
# rm stays on this file system, never following a mount into the machine.
cleanup() {
    status=$?
    # Every step of the clean-up runs, whatever the one before it gave.
    set +e
    # unshare ignores TERM while it waits: KILL it, and --kill-child ends the
    # namespace's first process, and with it every process inside.
    [ -z "${inside_pid:-}" ] || { kill -KILL "$inside_pid" 2>/dev/null; wait "$inside_pid" 2>/dev/null; }
    awk -v r="$root/" 'index($2 "/", r) == 1 { print $2 }' /proc/mounts | sort -r |
        while read -r m; do umount -l "$m" || true; done
    rm -rf --one-file-system "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

stage() { printf '== %s: %s (%s)\n' "$suite" "$1" "$(date -u +%H:%M:%S)"; }

url=$(debian_archive)
stage "making a $suite root from $url"
start=$(date +%s)
# The archive may be a frozen copy whose Release files have expired.
mmdebstrap --quiet --variant=buildd --include=git \
    --aptopt='Acquire::Check-Valid-Until "false"' \
    "$suite" "$root" "$url" >"$work/mmdebstrap.log" 2>&1 ||
    { cat "$work/mmdebstrap.log"; exit 1; }
cp /etc/resolv.conf "$root/etc/resolv.conf"

# A clean copy of the sources: the files git knows, as they are in the
# working tree, none of the build folders; an index of its own, for the
# tests that copy the sources the way git sees them.
mkdir "$root/src"
git ls-files -z --cached --others --exclude-standard | xargs -0 tar cf - | tar xf - -C "$root/src"
git -C "$root/src" init -q
git -C "$root/src" add -A

if [ "$all" = yes ]; then
    # The README's test command as a user of that suite runs it.
    tests='sh scripts/test.sh'
else
    # Unit tests, replays, assets, start-up: what needs no display. The
    # package test builds the package once (the host checks that a second
    # build gives the same bytes) and runs this suite's lintian.
    tests='sh scripts/setup.sh --tests
           cd build
           ctest --output-on-failure -j 2 -E "^(e2e|robustness|build|package|web)\."
           cd ..
           sh tests/package/package_test.sh . --once'
fi
inside="set -e
cd /src
$tests"

stage "building and testing inside"
status=0
# /proc, a /dev/pts and a /dev/shm of the chroot's own; the new PID space
# ends every process left behind (an X server) with it.
unshare --mount --propagation private --pid --fork --kill-child sh -c '
    set -e
    mount -t proc proc "$1/proc"
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$1/dev/pts"
    mount -t tmpfs tmpfs "$1/dev/shm"
    exec chroot "$1" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 TERM=dumb VEXHOLD_DEBIAN_STAGE="$3" sh -c "$2"
' unshare-chroot "$root" "$inside" "$suite" </dev/null &
# Waited on in the background, so that a signal reaches the trap at once.
inside_pid=$!
wait "$inside_pid" || status=$?
inside_pid=
stage "done, status $status, $(( $(date +%s) - start )) s"
exit "$status"
