#!/bin/sh
# The service worker's version, which tells browsers a new build is out,
# follows the contents of the site's files, not just their names: a rebuild
# that changes any one file, its name kept, is a new version, and the same
# files give the same version again. The worker lists every other file of
# the site with the SHA-256 it checks what it keeps against.
# usage: site_version_test.sh SOURCE_DIR
set -eu
source_dir=$(cd "${1:?usage: site_version_test.sh SOURCE_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=$work/build
mkdir -p "$build/bmp" "$build/xm" "$build/icons"
for f in vexhold.js vexhold.wasm bmp/tiles.bmp xm/title.xm icons/icon-192.png; do
    echo "first build of $f" > "$build/$f"
done

version()
{
    cmake -DSOURCE="$source_dir" -DBUILD="$build" -P "$source_dir/cmake/web_site.cmake" >/dev/null
    sed -n "s/^var version = '\([0-9a-f]*\)';\$/\1/p" "$build/site/vexhold-sw.js"
}

first=$(version)
[ ${#first} -eq 16 ] || { echo "FAIL: no version in the worker: '$first'"; exit 1; }
failures=0
site=$build/site
for f in $(cd "$site" && find . -type f ! -name '*.gz' ! -name '*.br' ! -name vexhold-sw.js | sed 's|^\./||'); do
    hash=$(sha256sum < "$site/$f" | cut -d' ' -f1)
    grep -qF "'$f': '$hash'" "$site/vexhold-sw.js" || {
        echo "FAIL: the worker does not list $f with its hash"; failures=$((failures + 1)); }
done
for f in vexhold.js vexhold.wasm bmp/tiles.bmp xm/title.xm icons/icon-192.png; do
    cp "$build/$f" "$work/kept"
    echo "second build of $f" > "$build/$f"
    [ "$(version)" != "$first" ] || { echo "FAIL: a new $f keeps the version"; failures=$((failures + 1)); }
    mv "$work/kept" "$build/$f"
done
[ "$(version)" = "$first" ] || { echo "FAIL: the same files give another version"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "ok: the version $first follows every file's contents"
