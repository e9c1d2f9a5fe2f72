#!/bin/sh
# Runs every benchmark under a private Xvfb and prints the figures.
#   sh bench/run.sh [BUILD_DIR]        (default: build)
# The build folder must have been configured with bench/ added and built
# (make vexhold vexhold-replay vexhold-bench vexhold-startup-probe bare-allegro
# vexhold-present-bench).
# Environment: DISPLAY_FROM (first display tried, 60), STARTUP_RUNS (15),
# REPLAY_UPDATES (200000), REPLAY_RUNS (1), PLAY_PASSES (200), PLAY_ROUNDS (41),
# PRESENT_PASSES (200), PRESENT_ROUNDS (21), CPU_SECONDS (10).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
for program in vexhold vexhold-replay bench/vexhold-bench bench/vexhold-startup-probe \
               bench/bare-allegro bench/vexhold-present-bench; do
    [ -x "$build/$program" ] || { echo "run.sh: $build/$program is not built" >&2; exit 2; }
done

# A private display and a sound sink: sets display, work, xvfb_pid, DISPLAY, HOME.
. "$here/private_display.sh"

cd "$build"
echo "== play loop against the bare copies (display :$display)"
# The play scene traces every update on standard output.
./bench/vexhold-bench --passes "${PLAY_PASSES:-200}" --rounds "${PLAY_ROUNDS:-41}" \
    2>&1 >/dev/null | grep -v '^ALSA lib'
echo "== start-up to first frame and peak memory"
python3 "$here/measure.py" startup 2>&1 | grep -v '^ALSA lib'
echo "== CPU of the game and the X server, menu and play, default and --low-power"
XVFB_PID=$xvfb_pid python3 "$here/measure.py" cpu 2>&1 | grep -v '^ALSA lib'
echo "== headless replay"
REPLAY_RUNS=${REPLAY_RUNS:-1} python3 "$here/measure.py" replay 2>&1 | grep -v '^ALSA lib'

echo "== frames shown scaled: the same present path on screens of three sizes"
# Each size on a display of its own, after the one above has ended.
for size in 800x600 1920x1080 3840x2160; do
    scaled_display=$((display + 1))
    while [ -e "/tmp/.X$scaled_display-lock" ] || [ -e "/tmp/.X11-unix/X$scaled_display" ]; do
        scaled_display=$((scaled_display + 1))
    done
    Xvfb ":$scaled_display" -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb-$size.log" 2>&1 &
    scaled_pid=$!
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        [ -e "/tmp/.X11-unix/X$scaled_display" ] && break
        sleep 0.3
    done
    DISPLAY=":$scaled_display" ./bench/vexhold-present-bench --passes "${PRESENT_PASSES:-200}" \
        --rounds "${PRESENT_ROUNDS:-21}" 2>&1 >/dev/null | grep -v '^ALSA lib' |
        sed "s/^/$size /" | tee -a "$work/present.txt"
    if [ "$size" = 1920x1080 ]; then
        echo "== CPU of the game and the X server, full screen scaled to $size"
        DISPLAY=":$scaled_display" XVFB_PID=$scaled_pid python3 "$here/measure.py" cpu 2>&1 |
            grep -v '^ALSA lib' | grep -v bare_idle
    fi
    kill "$scaled_pid" 2>/dev/null || true
    wait "$scaled_pid" 2>/dev/null || true
done
awk '$2 ~ /_us$/ { us[$1 " " $2] = $3 }
     END { split("play_pass_us redraw_pass_us", f, " ")
           for (i = 1; i <= 2; ++i)
               for (s = 0; s < 2; ++s) {
                   size = s ? "3840x2160" : "1920x1080"
                   printf "%s at %s against 800x600: %.2fx\n", f[i], size,
                          us[size " " f[i]] / us["800x600 " f[i]] }
     }' "$work/present.txt"
