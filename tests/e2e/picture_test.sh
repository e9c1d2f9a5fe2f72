#!/bin/bash
# The picture as the screen shows it, read back at a table of full-screen
# sizes from 0.5x to 4x: a test frame of alternating columns (red) and rows
# (green) through the game's own present path. Above 1x every source column
# and row is there (800 and 600 runs along a line) and their widths differ
# by at most one screen pixel (sharp-bilinear: no doubled or dropped lines);
# at 1x the picture is the frame itself; below 1x it is a filtered
# reduction (blended values about half way, never one column of two kept).
# usage: picture_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
cd "${1:?usage: picture_test.sh BUILD_DIR}"
probe=./tests/vexhold-picture-probe
[ -x "$probe" ] || fail "no $probe in $PWD"
home=$(make_home file)

# judge LINE-FILE CHANNEL LENGTH SOURCE: the runs along one line of the
# picture, by CHANNEL (0 red, 1 green), against SOURCE lines.
judge()
{
    python3 - "$@" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
channel, length, source = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
values = [data[i * 3 + channel] for i in range(length)]
if length >= source:
    runs, last = [], None
    for v in values:
        on = v > 127
        if on == last:
            runs[-1] += 1
        else:
            runs.append(1)
            last = on
    # the outermost runs may be cut by the edge of the fit
    inner = runs[1:-1] or runs
    if len(runs) != source:
        sys.exit(f"{len(runs)} runs, not {source}: lines lost or doubled")
    if max(inner) - min(inner) > 1:
        sys.exit(f"run widths {min(inner)} to {max(inner)} screen pixels")
    if length == source and any(v not in (0, 255) for v in values):
        sys.exit("at 1x the frame is not shown as it is")
    print(f"{len(runs)} runs of {min(inner)} to {max(inner)} pixels")
else:
    mean = sum(values) / length
    blended = sum(1 for v in values if 16 <= v <= 239) / length
    if not (100 <= mean <= 155) or blended < 0.9:
        sys.exit(f"mean {mean:.0f}, {blended:.0%} blended: lines dropped, not filtered")
    print(f"filtered: mean {mean:.0f}, {blended:.0%} of the pixels blended")
PY
}

for size in 400x300 640x480 800x600 1024x768 1600x1200 1920x1080 2400x1800 3200x2400; do
    w=${size%x*} h=${size#*x}
    start_display "$size"
    env HOME="$home" "$probe" >"$e2e_tmp/probe.out" 2>"$e2e_tmp/stderr" </dev/null &
    game_pid=$!
    e2e_pids="$game_pid $e2e_pids"
    wait_until 60 grep -q ready "$e2e_tmp/probe.out" || fail "$size: the probe showed nothing: $(cat "$e2e_tmp/stderr")"
    sleep 0.5
    shot "$e2e_tmp/shot.png"
    IFS='x+' read -r fw fh fx fy <<<"$(fit_of "$w" "$h")"
    # A line through the middle of a source row (a column), off the edges.
    convert "$e2e_tmp/shot.png" -crop "${fw}x1+${fx}+$((fy + fh / 2 + fh / 1200))" +repage -depth 8 rgb:"$e2e_tmp/row.rgb"
    convert "$e2e_tmp/shot.png" -crop "1x${fh}+$((fx + fw / 2 + fw / 1600))+${fy}" +repage -depth 8 rgb:"$e2e_tmp/column.rgb"
    columns=$(judge "$e2e_tmp/row.rgb" 0 "$fw" 800) || fail "$size, columns: $columns"
    rows=$(judge "$e2e_tmp/column.rgb" 1 "$fh" 600) || fail "$size, rows: $rows"
    kill "$game_pid"
    wait_for_exit 10
    stop_display
    pass "$size (${fw}x${fh}): columns $columns; rows $rows"
done
