#!/bin/bash
# tools/screenshots/make_screenshots.sh into a temporary folder: the eight
# pictures exist, are 800x600, show their screens and differ from each other.
# usage: screenshots_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$(cd "${1:?usage: screenshots_test.sh BUILD_DIR}" && pwd)
shots="$e2e_tmp/shots"

sh "$here/../../tools/screenshots/make_screenshots.sh" "$build" "$shots" >"$e2e_tmp/make.log" 2>&1 ||
    fail "make_screenshots.sh failed: $(tail -5 "$e2e_tmp/make.log")"

names="splash menu play vignette0 vignette1 vignette2 vignette3 vignette4"
for name in $names; do
    [ -f "$shots/$name.png" ] || fail "no $name.png"
    size=$(identify -format %wx%h "$shots/$name.png")
    [ "$size" = 800x600 ] || fail "$name.png is $size, not 800x600"
done

looks_like_splash "$shots/splash.png" || fail "splash.png does not show the splash"
looks_like_menu 0 "$shots/menu.png" || fail "menu.png does not show the menu with Start selected"
looks_like_play "$shots/play.png" || fail "play.png does not show the level"
# An ending: black bars above row 200 and from row 400, the green strip between.
looks_like_vignette()
{
    [ "$(count_colour "$1" 800x200+0+0 "$black")" -eq 160000 ] &&
        [ "$(count_colour "$1" 800x200+0+400 "$black")" -eq 160000 ] &&
        [ "$(pixel "$1" 5 300)" = "$background" ] &&
        [ "$(count_colour "$1" 800x200+0+200 "$background")" -lt 160000 ]
}
for n in 0 1 2 3 4; do
    looks_like_vignette "$shots/vignette$n.png" || fail "vignette$n.png does not show an ending"
done

# No two pictures alike: each ending has its own figures, and a frame that
# repeats another means a route or a snap went wrong.
set -- $names
while [ $# -gt 1 ]; do
    a=$1
    shift
    for b in "$@"; do
        diff=$(compare -metric AE "$shots/$a.png" "$shots/$b.png" null: 2>&1 || true)
        [ "$diff" -gt 0 ] || fail "$a.png and $b.png are the same picture"
    done
done
pass "eight screenshots, each its own screen"
