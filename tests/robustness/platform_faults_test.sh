#!/bin/sh
# The real game when the machine misbehaves, under a private Xvfb:
#  - stopped for five seconds and continued: the piled-up ticks run in one
#    pass (the run's trace jumps by about 300 lines at once) and the game
#    still answers Esc;
#  - no sound device: the one message "Error initialising sound system",
#    then a silent game that reaches the menu and exits 0 on Esc;
#  - no display: the clear message and status 1.
# usage: platform_faults_test.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
work=$(mktemp -d)
xvfb=""
game=""
cleanup() {
    [ -n "$game" ] && kill -CONT "$game" 2>/dev/null && kill "$game" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# A display number nobody else is using.
n=70
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 800x600x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=":$n"
i=0
until xdpyinfo > /dev/null 2>&1 || xdotool getmouselocation > /dev/null 2>&1; do
    i=$((i + 1)); [ "$i" -gt 50 ] && { echo "FAIL Xvfb did not start"; exit 1; }
    sleep 0.1
done

# Waits up to $2 seconds for the game to end; its status in $status.
wait_game() {
    i=0
    while kill -0 "$game" 2>/dev/null && [ "$i" -lt $(($2 * 10)) ]; do sleep 0.1; i=$((i + 1)); done
    if kill -0 "$game" 2>/dev/null; then
        fail "$1: still running after $2 s"
        kill "$game"; wait "$game"; status=-1
    else
        wait "$game"; status=$?
    fi
    game=""
}

# Clicks away Allegro's message box (an xmessage window) if one is up;
# Allegro waits for it before going on.
dismiss_message() {
    w=$(xdotool search --name '^xmessage$' 2>/dev/null | head -n 1)
    [ -n "$w" ] && xdotool key --window "$w" Return
}

key() { xdotool key --delay 60 "$@"; sleep 0.3; }

# The game with a sound setup that cannot open: .asoundrc names no card,
# .allegrorc asks for ALSA so that Allegro reports the failure.
mkdir -p "$work/home"
printf 'pcm.!default { type hw; card 99 }\n' > "$work/home/.asoundrc"
printf '[sound]\ndigi_card = ALSA\n' > "$work/home/.allegrorc"

# 1. No sound device.
(cd "$build" && HOME="$work/home" exec ./vexhold > "$work/nosound.out" 2> "$work/nosound.err") &
game=$!
sleep 2
dismiss_message
sleep 1
key a            # ends the splash
sleep 0.5
key Escape       # leaves from the menu
wait_game "no sound" 10
[ "$status" -eq 0 ] || fail "no sound: status $status"
grep -c "Error initialising sound system" "$work/nosound.err" > "$work/count"
[ "$(cat "$work/count")" -eq 1 ] ||
    { [ -z "$w" ] && fail "no sound: the message was neither printed once nor shown"; }
[ -n "$w" ] && echo "note: the sound message came as a dialog that waits for OK"

# 2. Stopped and continued in the middle of a run.
(cd "$build" && HOME="$work/home" exec ./vexhold > "$work/stop.out" 2> "$work/stop.err") &
game=$!
sleep 2
dismiss_message
sleep 1
key a
sleep 0.5
key space        # Start; the run begins after the blink
sleep 2
before=$(wc -l < "$work/stop.out")
kill -STOP "$game"
sleep 5
kill -CONT "$game"
sleep 0.2
after=$(wc -l < "$work/stop.out")
# One pass runs every pending tick: 300 updates, one trace line each.
jump=$((after - before))
echo "trace lines written in the first 0.2 s after SIGCONT: $jump"
[ "$jump" -ge 250 ] || fail "after SIGCONT the piled-up ticks did not run at once ($jump lines)"
sleep 1
key Escape       # ends the run
sleep 1
grep -q "quitting" "$work/stop.out" || fail "after SIGCONT Esc does not end the run"
key Escape       # leaves from the menu
wait_game "stop and continue" 10
[ "$status" -eq 0 ] || fail "stop and continue: status $status"

# 3. No display.
(cd "$build" && env -u DISPLAY ./vexhold > "$work/nodisplay.out" 2> "$work/nodisplay.err")
status=$?
{ [ "$status" -eq 1 ] && grep -q "^vexhold: .*no DISPLAY" "$work/nodisplay.err"; } ||
    { fail "no display: status $status"; cat "$work/nodisplay.err"; }

[ "$failures" -eq 0 ]
