#!/bin/bash
# Game controllers without hardware: SDL's virtual joysticks, driven through
# the game's test hook (VEXHOLD_TEST_PADS: a file of lines the platform
# reads as a pad's driver would send them). A pad attached after start skips
# the splash, starts a run and jumps; one detached while it holds Right lets
# go (the hero stops); a mapping string makes a generic pad's late face
# button the jump. Every pad's controls reach the recording as keys, the
# d-pad's four directions each as its own.
# usage: pads_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
cd "${1:?usage: pads_test.sh BUILD_DIR}"
[ -x ./vexhold ] || fail "no ./vexhold in $PWD"
start_display
home=$(make_home file)
pads=$e2e_tmp/pads
rec=$e2e_tmp/session.script

# A pad has no tap latch: a button is held until its effect is seen (a
# loaded machine can stall the game for a second).
pad() { echo "$*" >>"$pads"; sleep 0.3; }

# The update at which the recording entered scene NAME (the first time).
scene_at() { sed -n "s/^# \([0-9]*\) scene $1\$/\1/p" "$rec" | head -n 1; }

# The keys in force now: the key list of the recording's last keys line.
keys_now() { grep -Ev '^#|^[0-9]+ (ticks|idle|snap|end)( |$)' "$rec" | tail -n 1 | cut -d ' ' -f 2-; }
keys_now_are() { [ "$(keys_now)" = "$1" ]; }

# ---- attached after start: the splash skipped, a run started, a jump ----
: >"$pads"
start_game "$home" VEXHOLD_TEST_PADS="$pads" -- --record "$rec"
wait_until 60 sh -c "xdotool search --classname '^io\.github\.vexhold\.vexhold\$' >/dev/null 2>&1" || fail "no window"
pad attach 1 controller
pad button 1 0 1
wait_for_screen 15 menu looks_like_menu 0
pad button 1 0 0
menu_at=$(scene_at menu)
[ -n "$menu_at" ] && [ "$menu_at" -lt 110 ] ||
    fail "the pad's button did not skip the 2 s splash (menu at update ${menu_at:-none}): $(cat "$rec")"
# The d-pad: each direction alone reaches the game as that key (SDL's
# controller buttons 11 to 14: up, down, left, right); down and up move the
# menu's selection.
for press in 13:LEFT 14:RIGHT 12:DOWN 11:UP; do
    button=${press%:*} key=${press#*:}
    pad button 1 "$button" 1
    wait_until 15 keys_now_are "$key" ||
        fail "the d-pad's $key reached the game as '$(keys_now)': $(tail -n 5 "$rec")"
    [ "$key" != DOWN ] || wait_for_screen 15 menu-dpad-down looks_like_menu 1
    pad button 1 "$button" 0
    wait_until 15 keys_now_are - || fail "the d-pad's $key was not let go: $(tail -n 5 "$rec")"
done
wait_for_screen 15 menu-dpad-up looks_like_menu 0
pad button 1 0 1
wait_until 15 trace_at_least 1 || fail "the pad's button did not start a run"
pad button 1 0 0
wait_for_screen 30 play-start looks_like_play
# On the ground, the sky above the hero's path is the same; a jump changes it.
figure_in_air() { [ "$(region_diff "$e2e_tmp/play-start.png" "$1" 340x75+80+500)" -ge 5 ]; }
pad button 1 0 1
wait_for_screen 10 jumped figure_in_air
pad button 1 0 0
grep -q ' SPACE' "$rec" || fail "no jump in the recording: $(cat "$rec")"
pass "a pad attached after start skipped the splash (menu at update $menu_at), its d-pad's four directions came as their keys, it started a run, jumped"

# ---- detached while holding Right: the hero stops --------------------------
pad axis 1 0 32767
figure_moved() { [ "$(region_diff "$e2e_tmp/play-start.png" "$1" 250x8+80+577)" -ge 10 ]; }
wait_for_screen 10 walking figure_moved
pad detach 1
sleep 0.5
shot "$e2e_tmp/stopped-1.png"
sleep 1
shot "$e2e_tmp/stopped-2.png"
[ "$(region_diff "$e2e_tmp/stopped-1.png" "$e2e_tmp/stopped-2.png" 800x600+0+0)" -eq 0 ] ||
    fail "the hero still moves after the pad holding Right went away"
case "$(keys_now)" in *RIGHT*) fail "the recording still holds Right: $(tail -n 3 "$rec")" ;; esac
xdotool key --delay 80 Escape
wait_for_screen 30 menu-again looks_like_menu 0
xdotool key --delay 80 Escape
wait_for_exit 15
[ "$game_status" -eq 0 ] || fail "status $game_status after Esc in the menu"
pass "the pad detached while holding Right let go: the hero stopped"

# ---- a generic pad whose face button comes fourth, named by a mapping ------
: >"$pads"
rm -f "$rec"
start_game "$home" VEXHOLD_TEST_PADS="$pads" \
    SDL_GAMECONTROLLERCONFIG="ff00c12b091200006876000000007600,Late face button,a:b3,back:b8,start:b9,leftx:a0,lefty:a1," \
    -- --record "$rec"
wait_for_screen 60 late-menu looks_like_menu 0
pad attach 1 joystick
pad button 1 0 1
sleep 1
pad button 1 0 0
! trace_at_least 1 || fail "the generic pad's first button acted as the jump"
pad button 1 3 1
wait_until 15 trace_at_least 1 || fail "the mapped face button (the fourth) did not start a run"
pad button 1 3 0
pad button 1 9 1
wait_until 15 grep -qx quitting "$e2e_tmp/trace" || fail "the mapped Start did not end the run"
pad button 1 9 0
pad detach 1
xdotool key --delay 80 Escape
wait_for_exit 30
[ "$game_status" -eq 0 ] || fail "status $game_status after Esc in the menu"
pass "a mapping string made the generic pad's fourth button the jump and its tenth Start"
