#!/bin/bash
# One session as a player lives it, with the real game under Xvfb, driven by
# xdotool, its sound captured through ALSA into a file:
# splash -> menu (Down, Up, Start) -> a run that walks and jumps -> Esc ->
# menu -> a run that ends in a spike pit -> menu -> Exit, status 0.
# usage: session_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
cd "${1:?usage: session_test.sh BUILD_DIR}"
[ -x ./vexhold ] || fail "no ./vexhold in $PWD"

start_display
home=$(make_home file)
start_game "$home"

# ---- splash: green, white text at the top left, silence -----------------
catch_screen 60 splash looks_like_splash
splash_bytes=$(cat "$e2e_tmp/sound-at-shot")
[ "$splash_bytes" -gt 0 ] || fail "nothing reached the sound device during the splash"
is_silent "$(loudest 0 "$splash_bytes")" || fail "the splash is not silent"
[ "$(trace_lines)" -eq 0 ] || fail "tick lines printed before any run"
pass "splash shown, silent"

# ---- menu: appears by itself, Down and Up toggle, music plays -----------
wait_for_screen 30 menu looks_like_menu 0
menu_bytes=$(sound_bytes)
xdotool key --delay 80 Down
wait_for_screen 15 menu-exit looks_like_menu 1
xdotool key --delay 80 Up
wait_for_screen 15 menu-start looks_like_menu 0
wait_until 20 sh -c "[ \$(stat -c %s '$e2e_tmp/sound.raw') -gt $((menu_bytes + 200000)) ]" ||
    fail "the sound stopped flowing in the menu"
is_audible "$(loudest "$menu_bytes" "$(sound_bytes)")" || fail "no music in the menu"
pass "menu: entries toggle, music plays"

# ---- run 1: walk, jump, Esc ---------------------------------------------
xdotool key --delay 80 space
wait_until 30 trace_at_least 1 || fail "Start did not begin a run (no trace)"
wait_for_screen 30 play-start looks_like_play
run_bytes=$(sound_bytes)

xdotool keydown Right
lines0=$(trace_lines)
t0=$(now)
wait_until 30 trace_at_least $((lines0 + 180)) || fail "the run stopped ticking"
elapsed=$(since "$t0")
rate=$(awk -v n=180 -v s="$elapsed" 'BEGIN { printf "%.1f", n / s }')
awk -v r="$rate" 'BEGIN { exit !(r >= 35 && r <= 90) }' ||
    fail "tick lines at $rate a second, not about 60"
pass "the run ticks at $rate lines a second"

# The figure left its start: the strip it walks along changed.
figure_moved()
{
    [ "$(region_diff "$e2e_tmp/play-start.png" "$1" 250x8+80+577)" -ge 10 ]
}
# The figure is in the air: something appeared in the sky above its path.
figure_in_air()
{
    [ "$(region_diff "$e2e_tmp/play-start.png" "$1" 340x75+80+500)" -ge 5 ]
}
wait_for_screen 10 walked figure_moved
# Jump on the spot: a running jump from here would carry it into the pits.
xdotool keyup Right
xdotool keydown space
wait_for_screen 10 jumped figure_in_air
xdotool keyup space
looks_like_play "$e2e_tmp/jumped.png" || fail "the level is not on screen mid-jump"
is_audible "$(loudest "$run_bytes" "$(sound_bytes)")" || fail "no music during the run"
pass "the figure walks and jumps, music plays"

before_esc=$(trace_lines)
xdotool key --delay 80 Escape
wait_until 15 grep -qx quitting "$e2e_tmp/trace" || fail "Esc did not end the run"
grep -qx escpressed0 "$e2e_tmp/trace" || fail "no escpressed0 line for a fresh Esc"
wait_for_screen 30 menu-after-esc looks_like_menu 0
! trace_moves_within 1 || fail "the run goes on ticking after Esc"
[ "$(tail -n 1 "$e2e_tmp/trace")" = quitting ] || fail "tick lines after the run ended"
run1_lines=$(trace_lines)
run1_text_lines=$(wc -l <"$e2e_tmp/trace")
pass "Esc ended the run after $((run1_lines - before_esc)) more ticks, menu back"

# ---- run 2: right, one jump over the wall, into the spikes ----------------
# Walking right the figure stops at a wall about 250 ticks in; a jump from
# anywhere near or at that wall lands it in the first pit. Space goes down
# 300 ticks in, so even a late or early key lands in the same pit.
xdotool key --delay 80 space
wait_until 30 trace_at_least $((run1_lines + 1)) || fail "the second run did not start"
xdotool keydown Right
wait_until 30 trace_at_least $((run1_lines + 300)) || fail "the second run stopped ticking"
xdotool keydown space
jump_line=$(trace_lines)
wait_until 10 trace_at_least $((jump_line + 30)) || fail "the second run stopped mid-jump"
xdotool keyup space
# The pit freezes the figure; a second later the run ends on its own.
trace_quiet() { ! trace_moves_within 1.5; }
wait_until 60 trace_quiet || fail "the second run never ended (no pit reached?)"
xdotool keyup Right
end_line=$(trace_lines)
ticks_after_jump=$((end_line - jump_line))
[ "$ticks_after_jump" -ge 120 ] && [ "$ticks_after_jump" -le 400 ] ||
    fail "the run ended $ticks_after_jump ticks after the jump, not after a fall and a second's wait"
tail -n +"$((run1_text_lines + 1))" "$e2e_tmp/trace" | grep -qx quitting &&
    fail "the second run ended through Esc, not the pit"
wait_for_screen 30 menu-after-pit looks_like_menu 0
pass "the pit ended the run $ticks_after_jump ticks after the jump, menu back"

# ---- Exit ---------------------------------------------------------------
xdotool key --delay 80 Down
wait_for_screen 15 menu-exit-2 looks_like_menu 1
xdotool key --delay 80 space
wait_for_exit 30
[ "$game_status" -eq 0 ] || fail "Exit left with status $game_status"
[ "$(trace_lines)" -eq "$end_line" ] || fail "tick lines after the last run"
pass "Exit from the menu, status 0"
