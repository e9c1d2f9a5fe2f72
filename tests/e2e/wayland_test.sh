#!/bin/bash
# The game on a Wayland compositor, natively (no X for the game): Debian's
# weston on its X11 backend over Xvfb, so that keys sent with xdotool reach
# the game through weston's seat and the screen is read back from Xvfb.
# Full screen fills 4:3 at 1920x1080, centred on black, keys reach the
# game: Esc ends it; at output scale 2 the picture fills the output's
# real pixels, not a quarter of them. The app id weston receives is the
# desktop entry's name; with no sound device the player is told through
# zenity, or on standard error without it.
# usage: wayland_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
cd "${1:?usage: wayland_test.sh BUILD_DIR}"
[ -x ./vexhold ] || fail "no ./vexhold in $PWD"
command -v weston >/dev/null || fail "weston is not installed (scripts/setup.sh --tests installs it)"
home=$(make_home file)
runtime=$e2e_tmp/runtime
mkdir -m 700 "$runtime"

# menu_in SELECTED RECT FILE: the menu, with entry SELECTED chosen, in RECT
# of FILE sampled back to 800x600.
menu_in()
{
    convert "$3" -crop "$2" +repage -sample '800x600!' "$e2e_tmp/unscaled.png"
    looks_like_menu "$1" "$e2e_tmp/unscaled.png"
}
all_black() { [ "$(convert "$1" -crop "$2" +repage -format '%[fx:maxima]' info:)" = 0 ]; }

# One weston output of 1920x1080 real pixels on the X screen, at SCALE.
for scale in 1 2; do
    start_display 1920x1080
    socket=vexhold-wayland-$$-$scale
    XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --socket="$socket" \
        --width=$((1920 / scale)) --height=$((1080 / scale)) --scale="$scale" --idle-time=0 \
        >"$e2e_tmp/weston-$scale.log" 2>&1 &
    weston_pid=$!
    e2e_pids="$weston_pid $e2e_pids"
    wait_until 30 test -S "$runtime/$socket" || fail "weston did not start: $(cat "$e2e_tmp/weston-$scale.log")"
    start_game "$home" DISPLAY= WAYLAND_DISPLAY="$socket" XDG_RUNTIME_DIR="$runtime"
    wait_for_screen 60 "menu-scale$scale" menu_in 0 1440x1080+240+0
    all_black "$e2e_tmp/menu-scale$scale.png" 240x1080+0+0 &&
        all_black "$e2e_tmp/menu-scale$scale.png" 240x1080+1680+0 ||
        fail "scale $scale: not black beside the picture"
    # Keys go to weston's window on the X screen, and through its seat to the
    # game. Weston gives the game the keyboard a moment after it is shown, a
    # moment a loaded machine stretches, or only once it is clicked (a click
    # in the menu does nothing): Esc is sent until the game ends.
    xdotool mousemove 960 540
    weston_window=$(xwininfo -root -children | awk '/[Ww]eston/ { print $1; exit }')
    for try in 1 2 3 4 5 6; do
        xdotool windowfocus "$weston_window"
        xdotool click 1
        xdotool key --delay 80 Escape
        wait_until 3 sh -c "! kill -0 $game_pid 2>/dev/null" && break
    done
    wait_for_exit 15
    [ "$game_status" -eq 0 ] || fail "scale $scale: Esc in the menu ended with $game_status"
    ! grep -v '^ALSA lib' "$e2e_tmp/stderr" | grep -q . || fail "scale $scale: said $(cat "$e2e_tmp/stderr")"
    kill "$weston_pid"
    wait "$weston_pid" 2>/dev/null || true
    stop_display
    pass "Wayland, output scale $scale: full screen 1440x1080 of the 1920x1080 real pixels, black around; Esc reached the game (try $try)"
done

# start_weston NAME BACKEND [ARG...]: weston on socket NAME; sets weston_pid.
start_weston()
{
    local name=$1 backend=$2
    shift 2
    XDG_RUNTIME_DIR=$runtime weston --backend="$backend" --socket="$name" --idle-time=0 "$@" \
        >"$e2e_tmp/weston-$name.log" 2>&1 &
    weston_pid=$!
    e2e_pids="$weston_pid $e2e_pids"
    wait_until 30 test -S "$runtime/$name" || fail "weston did not start: $(cat "$e2e_tmp/weston-$name.log")"
}

# one_line_of_the_game PATTERN: standard error is one line of the game's
# (the sound library's complaints about this machine aside), matching.
one_line_of_the_game()
{
    grep -v '^ALSA lib ' "$e2e_tmp/stderr" >"$e2e_tmp/said" || true
    [ "$(wc -l <"$e2e_tmp/said")" -eq 1 ] && grep -q "^vexhold: $1" "$e2e_tmp/said"
}

# ---- a compositor without a seat ------------------------------------------
# Weston's headless backend has no input devices, so no wl_seat. SDL 2.26
# to 2.28 crash in SDL_Init there: with such an SDL the game takes the X
# server where there is a DISPLAY and otherwise says why in one line
# (status 1); a later SDL runs natively. Either way, never a crash.
sdl_version=$(pkg-config --modversion sdl2)
sdl_whole() { awk -v v="$sdl_version" 'BEGIN { split(v, p, "."); exit !(p[1] * 10000 + p[2] * 100 + p[3] >= 23000) }'; }
rec=$e2e_tmp/seatless.script
start_weston seatless headless-backend.so
start_game "$home" DISPLAY= WAYLAND_DISPLAY=seatless XDG_RUNTIME_DIR="$runtime" -- --record "$rec"
if sdl_whole; then
    wait_until 60 grep -qs ' scene menu$' "$rec" || fail "seat-less, SDL $sdl_version: no menu: $(cat "$e2e_tmp/stderr")"
    kill -TERM "$game_pid"
    wait_for_exit 10
    [ "$game_status" -eq 143 ] || fail "seat-less, SDL $sdl_version: status $game_status after SIGTERM"
    pass "a seat-less compositor, SDL $sdl_version: the game ran natively and ended on SIGTERM"
else
    wait_for_exit 30
    [ "$game_status" -eq 1 ] || fail "seat-less, SDL $sdl_version, no DISPLAY: status $game_status: $(cat "$e2e_tmp/stderr")"
    one_line_of_the_game ".*seatless has no seat.*SDL $sdl_version" ||
        fail "seat-less, SDL $sdl_version, no DISPLAY: not the one line: $(cat "$e2e_tmp/said")"
    [ ! -s "$rec" ] || tail -n 1 "$rec" | grep -qx '[0-9]* end' || fail "seat-less: the recording has no end line"
    pass "a seat-less compositor, SDL $sdl_version, no DISPLAY: status 1 and one line, before SDL was asked"
    # With an X server beside it (as XWayland is): the game on X.
    start_display
    start_game "$home" WAYLAND_DISPLAY=seatless XDG_RUNTIME_DIR="$runtime" -- --record "$rec"
    wait_for_screen 60 seatless-menu looks_like_menu 0
    kill -TERM "$game_pid"
    wait_for_exit 10
    [ "$game_status" -eq 143 ] || fail "seat-less, SDL $sdl_version, with DISPLAY: status $game_status after SIGTERM"
    stop_display
    pass "a seat-less compositor, SDL $sdl_version, with DISPLAY: the game ran on X and ended on SIGTERM"
fi
kill "$weston_pid"
wait "$weston_pid" 2>/dev/null || true

# ---- the compositor killed under the game -----------------------------------
# As when the X server goes: status 1, one line naming the compositor, the
# recording ended by its end line, and it replays.
[ -x ./vexhold-replay ] || fail "no ./vexhold-replay in $PWD"
rec=$e2e_tmp/killed.script
start_display 1024x768
start_weston killed x11-backend.so --width=1024 --height=768
start_game "$home" DISPLAY= WAYLAND_DISPLAY=killed XDG_RUNTIME_DIR="$runtime" -- --record "$rec"
wait_until 60 grep -qs ' scene menu$' "$rec" || fail "compositor killed: no menu: $(cat "$e2e_tmp/stderr")"
kill -KILL "$weston_pid"
wait "$weston_pid" 2>/dev/null || true
wait_for_exit 30
[ "$game_status" -eq 1 ] || fail "compositor killed: status $game_status: $(cat "$e2e_tmp/stderr")"
if grep -q '^Gdk-Message: .*Error reading events from display' "$e2e_tmp/stderr" &&
    ! grep -q '^vexhold: lost the display' "$e2e_tmp/stderr"; then
    # Known limit: libdecor's GTK frame (SDL 2.30 and later) reads its own
    # connection and GDK may _exit before the game's watcher runs: status 1
    # and GDK's line, the recording cut where it was, still replayable.
    ./vexhold-replay --limit 20000 "$rec" >/dev/null 2>"$e2e_tmp/replay-errors" ||
        fail "compositor killed, ended by GDK: the recording does not replay: $(cat "$e2e_tmp/replay-errors")"
    stop_display
    pass "the compositor killed under the game: status 1, ended by GDK (libdecor's GTK frame) before the game's own line"
else
    one_line_of_the_game "lost the display killed " || fail "compositor killed: not the one line: $(cat "$e2e_tmp/said")"
    tail -n 1 "$rec" | grep -qx '[0-9]* end' || fail "compositor killed: no end line: $(tail -n 2 "$rec")"
    ./vexhold-replay "$rec" >/dev/null 2>"$e2e_tmp/replay-errors" ||
        fail "compositor killed: the recording does not replay: $(cat "$e2e_tmp/replay-errors")"
    stop_display
    pass "the compositor killed under the game: status 1, one line naming it, the recording ended and replayable"
fi

# ---- the app id and the no-sound box -----------------------------------------
# The app id as weston received it (its protocol log): the desktop entry's
# name, which GNOME and KDE match a window to its entry by. With no sound
# device the message goes through zenity, which SDL runs for its message box
# on Wayland (a stand-in on PATH records what it was asked), and to
# standard error where there is no zenity. --window on a 1920x1200 output:
# 2x and the title bar libdecor draws above it would not fit, so 1x.
mkdir "$e2e_tmp/bin" "$e2e_tmp/no-bin"
# SDL 2.30 and later ask for zenity's version first.
cat >"$e2e_tmp/bin/zenity" <<ZENITY
#!/bin/sh
printf '%s\n' "\$@" >>"$e2e_tmp/zenity-args"
[ "\$1" = --version ] && echo 3.44.0
exit 0
ZENITY
chmod +x "$e2e_tmp/bin/zenity"
broken=$(make_home broken)
message='Error initialising sound system'
socket=vexhold-wayland-$$-identity
start_display 1920x1200
XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --socket="$socket" --idle-time=0 \
    --width=1920 --height=1200 --logger-scopes=log,proto --log="$e2e_tmp/weston-proto.log" >/dev/null 2>&1 &
weston_pid=$!
e2e_pids="$weston_pid $e2e_pids"
wait_until 30 test -S "$runtime/$socket" || fail "weston did not start: $(cat "$e2e_tmp/weston-proto.log")"
for zenity in installed missing; do
    bin=$e2e_tmp/bin
    [ "$zenity" = missing ] && bin=$e2e_tmp/no-bin
    start_game "$broken" DISPLAY= WAYLAND_DISPLAY="$socket" XDG_RUNTIME_DIR="$runtime" PATH="$bin"
    if [ "$zenity" = installed ]; then
        wait_until 60 grep -qs "$message" "$e2e_tmp/zenity-args" ||
            fail "zenity was never asked to show the message: $(cat "$e2e_tmp/zenity-args" "$e2e_tmp/stderr" 2>&1)"
    else
        wait_until 60 grep -q "^vexhold: $message" "$e2e_tmp/stderr" || fail "without zenity nothing said: $(cat "$e2e_tmp/stderr")"
    fi
    # Told, the game goes on to its menu.
    wait_for_screen 60 "no-sound-zenity-$zenity" menu_in 0 1600x1200+160+0
    kill -TERM "$game_pid"
    wait_for_exit 15
    [ "$game_status" -eq 143 ] || fail "zenity $zenity: SIGTERM ended the game with $game_status"
    told=$(grep -c "$message" "$e2e_tmp/stderr" || true)
    [ "$zenity" = installed ] && [ "$told" != 0 ] && fail "told in zenity's box and on standard error too"
    [ "$zenity" = missing ] && [ "$told" != 1 ] && fail "without zenity told $told times on standard error"
    pass "Wayland, no sound, zenity $zenity: told $([ "$zenity" = installed ] && echo in its box || echo on standard error), the game went on"
done
grep -qF 'set_app_id("io.github.vexhold.vexhold")' "$e2e_tmp/weston-proto.log" ||
    fail "weston never got the app id io.github.vexhold.vexhold: $(grep -o 'set_app_id([^)]*)' "$e2e_tmp/weston-proto.log")"
pass "Wayland app id io.github.vexhold.vexhold, as weston received it"

# The window as the game gave it to weston: 1x (2x would be 1600 wide).
start_game "$home" DISPLAY= WAYLAND_DISPLAY="$socket" XDG_RUNTIME_DIR="$runtime" -- --window
window_sizes() { grep -o 'set_window_geometry([^)]*)' "$e2e_tmp/weston-proto.log" | sort -u | tr '\n' ' '; }
wait_until 60 sh -c "grep -q 'set_window_geometry(.*, 800, [0-9]*)' '$e2e_tmp/weston-proto.log'" ||
    fail "--window on a 1920x1200 output: no 800 wide window: $(window_sizes)"
! grep -q 'set_window_geometry(.*, 1600, [0-9]*)' "$e2e_tmp/weston-proto.log" ||
    fail "--window on a 1920x1200 output was 2x at first: $(window_sizes)"
kill -TERM "$game_pid"
wait_for_exit 15
[ "$game_status" -eq 143 ] || fail "--window on Wayland: SIGTERM ended the game with $game_status"
pass "Wayland --window on 1920x1200: scale 1 ($(window_sizes))"
