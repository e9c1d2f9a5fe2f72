#!/bin/sh
# The Debian package as a distribution builds it: dpkg-buildpackage on a clean
# copy of the sources (the files git knows, as they are in the working tree,
# none of the build folders). lintian --pedantic finds no error or warning;
# the package holds exactly the installed files plus its doc, depends on
# versioned libraries, carries the project's version, is hardened, and its
# launcher runs the packaged game; a second build from another path gives the
# same bytes (--once leaves that out, where the host's run already checks it).
#   package_test.sh SOURCE_DIR [--once]
set -eu
source_dir=$(cd "$1" && pwd)
once=no
[ "${2:-}" = "--once" ] && once=yes
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/vexhold-package.XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# copy_source DIR: the sources into DIR. The files get the time of the copy,
# as in a fresh clone, so the two builds do not even share file times.
copy_source()
{
    mkdir -p "$1"
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 tar cf -) | (cd "$1" && tar xmf -)
}

# build_package DIR: builds the package in DIR; the files land beside it.
build_package()
{
    (cd "$1" && env -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS -u MAKEFLAGS -u MFLAGS \
        DEB_BUILD_OPTIONS=parallel=2 dpkg-buildpackage -us -uc -b) >"$1.log" 2>&1 ||
        fail "dpkg-buildpackage in $1: $(tail -40 "$1.log")"
}

git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 ||
    fail "$source_dir is not a git checkout: the package is built from the files git knows"
copy_source "$work/one/vexhold"
build_package "$work/one/vexhold"
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
deb="$work/one/vexhold_${version}_$arch.deb"
changes="$work/one/vexhold_${version}_$arch.changes"
[ -f "$deb" ] && [ -f "$changes" ] || fail "no $(basename "$deb") and .changes: $(ls "$work/one")"
pass "dpkg-buildpackage built $(basename "$deb")"

# lintian, infos shown for the log; only errors and warnings fail. The
# package follows the policy of the current Debian, which an older lintian
# (Debian 12's) does not know yet and calls newer than it knows.
lintian --pedantic --display-info --fail-on error,warning --suppress-tags newer-standards-version \
    "$changes" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$work/lintian.log")"
sed 's/^/  lintian: /' "$work/lintian.log"
pass "lintian --pedantic: no error, no warning"

# Exactly the files `cmake --install` puts under /usr, with the man page
# compressed, and the doc debhelper adds.
{
    grep -v '^#' "$here/installed_files.txt" | sed 's,^,usr/,; s,\.6$,.6.gz,'
    echo usr/share/doc/vexhold/changelog.gz
    echo usr/share/doc/vexhold/copyright
} | LC_ALL=C sort >"$work/expected"
dpkg-deb -c "$deb" >"$work/contents"
awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' "$work/contents" | LC_ALL=C sort >"$work/found"
diff -u "$work/expected" "$work/found" >"$work/files.diff" || fail "package files: $(cat "$work/files.diff")"
grep -q '^-rwxr-xr-x root/root .* \./usr/games/vexhold$' "$work/contents" ||
    fail "usr/games/vexhold is not an executable owned by root"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
# SDL shows its message box on Wayland through zenity: without it a player
# who starts the game from its desktop entry is never told there is no sound.
[ "$(field Recommends)" = zenity ] || fail "Recommends: $(field Recommends), not zenity"
project_version=$(sed -n 's/^project(vexhold VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ "$version" = "$project_version" ] ||
    fail "debian/changelog says $version, CMakeLists.txt $project_version"
grep -q "<release version=\"$version\"" "$source_dir/packaging/"*.metainfo.xml ||
    fail "the metainfo has no release $version"
dpkg-deb -x "$deb" "$work/root"
game="$work/root/usr/lib/games/vexhold/vexhold"
# Every library the game is linked against comes from a package it depends
# on. The packages are asked of this system: their names change between
# suites (liballegro4.4 became liballegro4.4t64).
depends=$(field Depends)
case ", $depends," in *", libc6 (>= "*) ;; *) fail "Depends has no versioned libc6: $depends" ;; esac
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for soname in $(readelf -d "$game" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'); do
    owners=$(dpkg -S "*/$multiarch/$soname" 2>/dev/null | sed 's/[:,].*//' | sort -u)
    [ -n "$owners" ] || fail "no installed package holds $soname"
    found=no
    for owner in $owners; do
        case ", $depends," in *", $owner "* | *", $owner,"* | *"| $owner "* | *"| $owner,"*) found=yes ;; esac
    done
    [ "$found" = yes ] || fail "Depends lacks $owners (for $soname): $depends"
done
pass "contents, section, version and Depends ($depends)"

readelf -d "$game" | grep -q 'BIND_NOW' || fail "the game is not linked with -z now"
readelf -lW "$game" | grep -q GNU_RELRO || fail "the game has no RELRO segment"
readelf -hW "$game" | grep -q 'DYN (Position-Independent Executable' || fail "the game is not PIE"
nm -D "$game" | grep -q '_chk@' || fail "the game calls no fortified function"
# The packaged launcher starts the packaged game, wherever it is unpacked:
# without a display the game itself says so.
status=0
env -u DISPLAY XDG_STATE_HOME="$work/state" "$work/root/usr/games/vexhold" >/dev/null 2>"$work/no-display" || status=$?
[ "$status" -eq 1 ] && grep -q 'no DISPLAY' "$work/no-display" ||
    fail "the unpacked launcher: status $status, $(cat "$work/no-display")"
pass "hardened game, and its launcher runs it"

[ "$once" = yes ] && exit 0

# The same bytes from another path, with other file times.
copy_source "$work/two/at/another/path/vexhold"
build_package "$work/two/at/another/path/vexhold"
for built in "$work"/one/*.deb; do
    again="$work/two/at/another/path/$(basename "$built")"
    cmp -s "$built" "$again" || {
        dpkg-deb -c "$built" >"$work/contents-one"
        dpkg-deb -c "$again" >"$work/contents-two"
        fail "$(basename "$built") differs when built from another path:
$(diff "$work/contents-one" "$work/contents-two" | head -20)"
    }
done
pass "a second build from another path gives the same $(cd "$work/one" && echo *.deb)"
