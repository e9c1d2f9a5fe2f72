#!/bin/sh
# Makes the README's screenshots from the game itself: vexhold-replay plays
# scripted sessions headless and keeps frames, which become PNGs:
#   splash.png menu.png play.png vignette0.png ... vignette4.png
# The routes to the exit with 0 to 4 items are searched anew each time by
# find-route, so the pictures follow the current level.
# usage: make_screenshots.sh [BUILD_DIR [OUT_DIR]]   (defaults: build, docs/screenshots)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
mkdir -p "${2:-$root/docs/screenshots}"
out=$(cd "${2:-$root/docs/screenshots}" && pwd)
for tool in vexhold-replay find-route; do
    [ -x "$build/$tool" ] || { echo "make_screenshots: no $tool in $build (build it first)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$build"

# replay NAME: plays $work/NAME.script, logging to $work/NAME.log, frames to $work/NAME/
replay()
{
    mkdir -p "$work/$1"
    ./vexhold-replay "$work/$1.script" --log "$work/$1.log" --frames "$work/$1" \
        --limit "$2" >/dev/null
}

# first_update NAME SCENE: the update at which SCENE began in NAME's log.
first_update()
{
    awk -v s="$2" '$2 == "scene" && $3 == s { print $1; exit }' "$work/$1.log"
}

# keep NAME UPDATE PICTURE: the frame snapped after UPDATE becomes PICTURE.png
keep()
{
    [ -f "$work/$1/$2.bmp" ] || { echo "make_screenshots: no frame $2 in $1" >&2; exit 1; }
    convert "$work/$1/$2.bmp" -strip "png24:$out/$3.png"
}

# Where the menu and the run begin when nothing but one Space is pressed.
printf '0 -\n' >"$work/idle.script"
replay idle 400
menu=$(first_update idle menu)
[ -n "$menu" ] || { echo "make_screenshots: the menu never came" >&2; exit 1; }
printf '0 -\n%d SPACE\n%d -\n' $((menu + 1)) $((menu + 2)) >"$work/start.script"
replay start $((menu + 200))
play=$(first_update start play)
[ -n "$play" ] || { echo "make_screenshots: Space in the menu began no run" >&2; exit 1; }

# The splash halfway, the menu once its music runs.
printf '0 -\n60 snap\n%d snap\n' $((menu + 20)) >"$work/front.script"
replay front $((menu + 30))
keep front 60 splash
keep front $((menu + 20)) menu

# route ITEMS...: a script that starts a run and plays find-route's inputs.
route()
{
    printf '0 -\n%d SPACE\n%d -\n' $((menu + 1)) $((menu + 2))
    ./find-route "$play" "$@" 2>/dev/null || { echo "make_screenshots: find-route $* failed" >&2; exit 1; }
}

items=""
for n in 0 1 2 3 4; do
    [ "$n" -eq 0 ] || items="$items $((n - 1))"
    # shellcheck disable=SC2086
    route $items >"$work/ending$n.body"
    cp "$work/ending$n.body" "$work/ending$n.script"
    replay "ending$n" 20000
    start=$(first_update "ending$n" "vignette$n")
    [ -n "$start" ] || { echo "make_screenshots: the route with $n items did not end in vignette$n" >&2; exit 1; }
    after=$(awk -v s="$start" '$1 > s && $2 == "scene" { print $1; exit }' "$work/ending$n.log")
    [ -n "$after" ] || after=$((start + 600))
    # The middle of the ending shows its figures at work.
    shot=$(( (start + after) / 2 ))
    { cat "$work/ending$n.body"; echo "$shot snap"; } >"$work/ending$n.script"
    if [ "$n" -eq 4 ]; then
        # The level mid-jump, counter running: the first rising frame a few
        # seconds into the all-items run.
        level=$(awk -v p="$play" '$2 == "player" && $1 > p + 240 && $5 == 4 { print $1 + 10; exit }' "$work/ending4.log")
        { cat "$work/ending$n.body"; echo "$level snap"; echo "$shot snap"; } | sort -n -s -k1,1 >"$work/ending$n.script"
    fi
    replay "ending$n" $((shot + 2))
    keep "ending$n" "$shot" "vignette$n"
    [ "$n" -ne 4 ] || keep ending4 "$level" play
done
echo "make_screenshots: 8 pictures in $out"
