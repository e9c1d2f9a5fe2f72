#!/bin/sh
# Builds and tests vexhold in a clean Debian root of another suite, made here
# with mmdebstrap (the buildd variant) from the Debian archive this machine
# uses, and removed again at the end, whatever happens.
#   sh scripts/test-debian.sh [SUITE] [--all]
# SUITE is trixie (Debian 13) unless told; sid is unstable. Inside: the same
# set-up as scripts/test.sh (warnings as errors, everything built), the tests
# that need no display, the game on X11 and Wayland (that suite's SDL, Xvfb
# and weston), then the Debian package built and checked by that suite's
# lintian. --all runs the README's test command there instead
# (scripts/test.sh: every test, the display ones included).
# Needs root (the chroot, its mounts); installs mmdebstrap and procps when missing.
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
install_missing mmdebstrap procps

# remove_work DIR: takes down any mount under a run's folder (its
# namespaces' mounts go with them; this is for any that outlived them) and
# removes it; rm stays on this file system, never following a mount into
# the machine.
remove_work() {
    awk -v r="$1/" 'index($2 "/", r) == 1 { print $2 }' /proc/mounts | sort -r |
        while read -r m; do umount -l "$m" || true; done
    rm -rf --one-file-system "$1"
}

# A run killed outright (SIGKILL runs no trap) leaves its folder behind, a
# root of some 2 GB: a later run removes it. A run holds the lock on its
# folder's `lock` while it lives (its children do not inherit it), so a
# folder whose lock is free is one nobody works in any more; so is one with
# a root but without the files a run begins with (a removal cut short).
tmp=${TMPDIR:-/var/tmp}
for old in "$tmp"/vexhold-debian-*.??????; do
    if [ -f "$old/started" ]; then
        flock -n "$old/lock" true || continue
    else
        [ -d "$old/root" ] || continue
    fi
    echo "removing $old, left by a run that was killed"
    remove_work "$old"
done

work=$(mktemp -d "$tmp/vexhold-debian-$suite.XXXXXX")
root="$work/root"
exec 9>"$work/lock"
flock -n 9
: >"$work/started"
cleanup() {
    status=$?
    # Every step of the clean-up runs, whatever the one before it gave.
    set +e
    # The namespace's first process, the one child of unshare, killed: every
    # process inside ends before it does, and then unshare, waited for here,
    # so that none is still writing into the root while it is removed.
    # (Before the child exists, unshare itself: --kill-child then ends it.)
    if [ -n "${ns_pid:-}" ]; then
        pkill -KILL -P "$ns_pid" || kill -KILL "$ns_pid"
        wait "$ns_pid"
    fi 2>/dev/null
    remove_work "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# in_namespace [UNSHARE_OPTION...] COMMAND...: runs COMMAND in a mount and
# PID namespace of its own, so that its mounts and every process it starts
# end with it, and waits for it in the background, so that a signal
# reaches the traps at once; sets status. The namespace also ends when this
# shell is killed outright (--pdeathsig), and never holds the lock.
in_namespace() {
    setpriv --pdeathsig KILL \
        unshare --mount --propagation private --pid --fork --kill-child "$@" 9>&- &
    ns_pid=$!
    status=0
    wait "$ns_pid" || status=$?
    ns_pid=
}

stage() { printf '== %s: %s (%s)\n' "$suite" "$1" "$(date -u +%H:%M:%S)"; }

url=$(debian_archive)
stage "making a $suite root from $url"
start=$(date +%s)
# The archive may be a frozen copy whose Release files have expired.
in_namespace --mount-proc mmdebstrap --quiet --variant=buildd --include=git \
    --aptopt='Acquire::Check-Valid-Until "false"' \
    "$suite" "$root" "$url" >"$work/mmdebstrap.log" 2>&1 </dev/null
[ "$status" -eq 0 ] || { cat "$work/mmdebstrap.log"; exit 1; }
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
    # Unit tests, replays, assets, start-up: what needs no display; then
    # the game shown on X11 and on Wayland, where each suite's SDL differs
    # most (its window, its frame, its full screen). The package test builds the package once (the host checks that a second
    # build gives the same bytes) and runs this suite's lintian.
    tests='sh scripts/setup.sh --tests --no-browsers
           cd build
           ctest --output-on-failure -j 2 -E "^(e2e|robustness|build|package|web|windows)\."
           ctest --output-on-failure -j 2 -R "^e2e\.(session|picture|display|wayland)\$"
           cd ..
           sh tests/package/package_test.sh . --once'
fi
inside="set -e
cd /src
$tests"

stage "building and testing inside"
# /proc, a /dev/pts and a /dev/shm of the chroot's own; the new PID space
# ends every process left behind (an X server) with it.
in_namespace sh -c '
    set -e
    mount -t proc proc "$1/proc"
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$1/dev/pts"
    mount -t tmpfs tmpfs "$1/dev/shm"
    exec chroot "$1" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 TERM=dumb VEXHOLD_DEBIAN_STAGE="$3" sh -c "$2"
' unshare-chroot "$root" "$inside" "$suite" </dev/null
stage "done, status $status, $(( $(date +%s) - start )) s"
exit "$status"
