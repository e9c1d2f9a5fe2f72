# Sourced by the bench scripts: a private Xvfb and a silent sound sink.
# Sets display, work (a scratch folder), xvfb_pid, DISPLAY and HOME, and
# removes them all on exit.

# A free display of our own; other people's tests use theirs.
display=${DISPLAY_FROM:-60}
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
    display=$((display + 1))
done
work=$(mktemp -d /tmp/vexhold-bench.XXXXXX)
Xvfb ":$display" -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
cleanup() {
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
for _ in 1 2 3 4 5 6 7 8 9 10; do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.3
done

# Sound goes to a file sink: with no device at all the game would stop at
# its "Error initialising sound system" dialog.
mkdir -p "$work/home"
printf 'pcm.!default { type file; slave.pcm "null"; file "%s/out.raw"; format "raw" }\n' \
    "$work" >"$work/home/.asoundrc"
export DISPLAY=":$display" HOME="$work/home"

