#!/bin/bash
# The player's settings under Xvfb: a key moved in settings.ini walks and
# the recording names the control, not the key; F1 in a run holds the game
# (no update while the screen is open, the keys pressed there never reach
# it, the run replays the same) and what was changed there is saved; a pad
# alone opens and works the screen; the music at 0 %, muted, at 50 % about
# half of 100 %; --speed 50 about 30 updates a second; a settings file that
# is too large, a folder or a FIFO, and a folder that cannot be written,
# each told in one line while the game plays on; under openbox, the window
# losing focus pauses the run until P.
# usage: settings_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
cd "${1:?usage: settings_test.sh BUILD_DIR}"
[ -x ./vexhold ] && [ -x ./vexhold-replay ] || fail "no ./vexhold or ./vexhold-replay in $PWD"

start_display
home=$(make_home file)
conf=$home/.config/vexhold
mkdir -p "$conf"
rec=$e2e_tmp/session.script

# The keys in force now: the key list of the recording's last keys line.
keys_now() { grep -Ev '^#|^[0-9]+ (ticks|idle|snap|end)( |$)' "$rec" | tail -n 1 | cut -d ' ' -f 2-; }
keys_now_are() { [ "$(keys_now)" = "$1" ]; }
window_up() { xdotool search --classname '^io\.github\.vexhold\.vexhold$' >/dev/null 2>&1; }

# The screen is darkened under the settings or the pause: the menu's or the
# level's green sky is gone from around (100, 300).
veiled() { [ "$(count_colour "$1" 20x20+90+290 "$background")" -eq 0 ]; }
unveiled() { ! veiled "$1"; }

# ---- left = A: a walks, and the recording holds LEFT -----------------------
printf '[keys]\nleft = Left, A\n' >"$conf/settings.ini"
start_game "$home" -- --record "$rec"
wait_for_screen 60 menu looks_like_menu 0
xdotool key --delay 80 space
wait_until 30 trace_at_least 1 || fail "Start did not begin a run"
wait_for_screen 30 play-start looks_like_play
xdotool key --delay 80 Right   # a step right first, so that left has room
base=$(trace_lines)
xdotool keydown a
wait_until 15 keys_now_are LEFT || fail "the a key reached the game as '$(keys_now)'"
wait_until 20 trace_at_least $((base + 40)) || fail "the run does not tick"
xdotool keyup a
wait_until 15 keys_now_are - || fail "the a key was not let go: $(tail -n 3 "$rec")"
pass "with left = A the a key holds LEFT in the recording"

# ---- F1 in the run: held, keys kept from the game, the change saved ---------
xdotool key --delay 80 F1
wait_for_screen 15 settings veiled
held_at=$(trace_lines)
xdotool keydown Right
sleep 1.5
xdotool keyup Right
xdotool key --delay 80 space   # picks "Music volume": nothing
xdotool key --delay 80 Left    # the music to 90 %
sleep 0.5
[ "$(trace_lines)" -eq "$held_at" ] ||
    fail "updates ran with the settings open: $held_at then $(trace_lines)"
xdotool key --delay 80 Escape
wait_for_screen 15 settings-closed unveiled
wait_until 20 trace_at_least $((held_at + 30)) || fail "the run did not go on after the settings closed"
# Nothing pressed under the settings acted: no key held since (the update
# count in the trace and in the recording differ by the menu's).
held_update=$(sed -n 's/^# \([0-9]*\) scene play$/\1/p' "$rec" | tail -n 1)
grep -Ev '^#|^[0-9]+ (ticks|idle|snap|end)( |$)' "$rec" |
    awk -v from=$((held_update + held_at)) '$1 >= from && $2 != "-"' | grep . &&
    fail "keys pressed under the settings reached the game: $(tail -n 5 "$rec")"
grep -qx 'music_volume = 90' "$conf/settings.ini" || fail "the volume was not saved: $(cat "$conf/settings.ini")"
grep -qx 'left = Left, A' "$conf/settings.ini" || fail "the keys were not kept: $(cat "$conf/settings.ini")"
# P pauses as well, and again lets go.
xdotool key --delay 80 p
wait_for_screen 15 paused veiled
paused_at=$(trace_lines)
sleep 1
[ "$(trace_lines)" -eq "$paused_at" ] || fail "updates ran while paused"
xdotool key --delay 80 p
trace_moves_within 15 || fail "the run did not go on after the pause"
xdotool key --delay 80 Escape
wait_for_screen 30 menu-again looks_like_menu 0
xdotool key --delay 80 Escape
wait_for_exit 30
[ "$game_status" -eq 0 ] || fail "status $game_status after Esc in the menu"
cp "$e2e_tmp/trace" "$e2e_tmp/live.trace"
./vexhold-replay "$rec" >"$e2e_tmp/replay.trace" || fail "vexhold-replay failed on the recording"
cmp "$e2e_tmp/live.trace" "$e2e_tmp/replay.trace" || fail "the run with the settings opened replays otherwise"
pass "F1 and P held the run ($held_at updates, none while open), the keys there never reached it, it replays the same, music_volume = 90 saved"

# ---- a pad alone: the guide button opens, the d-pad and B work the screen ----
pads=$e2e_tmp/pads
: >"$pads"
pad() { echo "$*" >>"$pads"; sleep 0.3; }
press() { pad button 1 "$1" 1; pad button 1 "$1" 0; }
start_game "$home" VEXHOLD_TEST_PADS="$pads" --
wait_for_screen 60 pad-menu looks_like_menu 0
pad attach 1 controller
press 5                                  # guide
wait_for_screen 15 pad-settings veiled
press 12; press 12                       # d-pad down twice: Game speed
press 13                                 # d-pad left: 90 %
press 1                                  # B closes
wait_for_screen 15 pad-closed looks_like_menu 0
grep -qx 'speed = 90' "$conf/settings.ini" || fail "the pad's change was not saved: $(cat "$conf/settings.ini")"
grep -qx 'music_volume = 90' "$conf/settings.ini" || fail "the file lost the volume: $(cat "$conf/settings.ini")"
kill -TERM "$game_pid"
wait_for_exit 30
pass "a pad opened the settings with its guide button, moved to the speed, lowered it, closed them"

# ---- the music's volume, at the device ---------------------------------------
# music_peak ARGS...: the game in a fresh HOME's settings with ARGS, its
# loudest sample over 6 s of the menu's music.
music_peak()
{
    : >"$e2e_tmp/sound.raw"
    start_game "$home" -- "$@"
    wait_for_screen 60 "sound-menu" looks_like_menu 0
    local from
    from=$(sound_bytes)
    wait_until 120 sh -c "[ \$(stat -c %s '$e2e_tmp/sound.raw') -gt $((from + 11000 * 4 * 6)) ]" ||
        fail "the sound stopped flowing in the menu"
    loudest "$from" "$(sound_bytes)"
    kill -TERM "$game_pid"
    wait_for_exit 30
}
rm -f "$conf/settings.ini"
full=$(music_peak --no-settings)
half=$(music_peak --music-volume 50)
none=$(music_peak --music-volume 0)
printf '[sound]\nmute = yes\n' >"$conf/settings.ini"
muted=$(music_peak)
echo "loudest sample: 100 % $full, 50 % $half, 0 % $none, muted $muted"
is_audible "$full" || fail "no music at 100 %"
awk -v f="$full" -v h="$half" 'BEGIN { r = h / f; exit !(r > 0.35 && r < 0.65) }' ||
    fail "50 % is $half against $full at 100 %"
is_silent "$none" || fail "sound at 0 %: $none"
is_silent "$muted" || fail "sound with mute = yes: $muted"
pass "the music at 50 % is about half of 100 %; at 0 % and muted, silence"

# ---- --speed 50: about 30 updates a second ---------------------------------
rm -f "$conf/settings.ini"
start_game "$home" -- --speed 50 --no-settings
wait_for_screen 60 speed-menu looks_like_menu 0
xdotool key --delay 80 space
wait_until 30 trace_at_least 1 || fail "Start did not begin a run"
first=$(trace_lines) start=$(now)
sleep 4
rate=$(awk -v n="$(($(trace_lines) - first))" -v t="$(since "$start")" 'BEGIN { printf "%.1f", n / t }')
kill -TERM "$game_pid"
wait_for_exit 30
awk -v r="$rate" 'BEGIN { exit !(r > 22 && r < 38) }' || fail "--speed 50 ran $rate updates a second"
pass "--speed 50: $rate updates a second"

# ---- settings files that cannot be read, a folder that cannot be written ----
# told FILE_SETUP PATTERN: the game starts with a bad settings file in place,
# tells it in one line matching PATTERN and plays on.
told()
{
    start_game "$home" --
    wait_until 60 window_up || fail "$1: no window"
    wait_for_screen 60 "told-menu" looks_like_menu 0
    kill -TERM "$game_pid"
    wait_for_exit 30
    [ "$(wc -l <"$e2e_tmp/stderr")" -eq 1 ] && grep -q "$2" "$e2e_tmp/stderr" ||
        fail "$1: told as: $(cat "$e2e_tmp/stderr")"
}
head -c 2000000 /dev/zero | tr '\0' '#' >"$conf/settings.ini"
told "2 MB" "settings.ini: settings not read (over 64 KiB"
rm -f "$conf/settings.ini"
mkdir "$conf/settings.ini"
told "a folder" "settings.ini: settings not read (it is a folder"
rmdir "$conf/settings.ini"
mkfifo "$conf/settings.ini"
told "a FIFO" "settings.ini: settings not read (not a regular file"
rm -f "$conf/settings.ini"
# A regular file where the folder would be: no folder can be made there.
: >"$e2e_tmp/no-folder"
start_game "$home" XDG_CONFIG_HOME="$e2e_tmp/no-folder" --
wait_for_screen 60 unwritable-menu looks_like_menu 0
for round in 1 2; do
    xdotool key --delay 80 F1
    wait_for_screen 15 "unwritable-$round" veiled
    xdotool key --delay 80 Left
    xdotool key --delay 80 Escape
    wait_for_screen 15 "unwritable-closed-$round" looks_like_menu 0
done
kill -TERM "$game_pid"
wait_for_exit 30
[ "$(grep -c 'settings not saved' "$e2e_tmp/stderr")" -eq 1 ] ||
    fail "the unwritable folder was told as: $(cat "$e2e_tmp/stderr")"
pass "a 2 MB file, a folder, a FIFO each told in one line; an unwritable folder told once"

# ---- the window losing focus pauses (as the installed command asks) ----------
start_window_manager
focus_rec=$e2e_tmp/focus.script
start_game "$home" -- --window --pause-on-focus-loss --no-settings --record "$focus_rec"
wait_until 60 window_up || fail "no window under openbox"
game_window=$(xdotool search --classname '^io\.github\.vexhold\.vexhold$' | head -n 1)
xdotool windowactivate --sync "$game_window" 2>/dev/null || true
wait_until 60 grep -q ' scene menu$' "$focus_rec" || fail "no menu under openbox"
xdotool key --delay 80 space
wait_until 30 trace_at_least 1 || fail "Start did not begin a run under openbox"
xlogo >/dev/null 2>&1 &
e2e_pids="$! $e2e_pids"
wait_until 20 sh -c 'xdotool search --class xlogo >/dev/null 2>&1' || fail "no other window"
xdotool windowactivate --sync "$(xdotool search --class xlogo | head -n 1)" 2>/dev/null || true
trace_still() { local a; a=$(trace_lines); sleep 0.5; [ "$a" -eq "$(trace_lines)" ]; }
wait_until 20 trace_still || fail "the run went on with the focus lost"
lost_at=$(trace_lines)
sleep 1.5
[ "$(trace_lines)" -eq "$lost_at" ] || fail "updates ran with the focus lost: $lost_at then $(trace_lines)"
xdotool windowactivate --sync "$game_window" 2>/dev/null || true
sleep 1
[ "$(trace_lines)" -eq "$lost_at" ] || fail "the focus coming back went on without the player"
xdotool key --delay 80 p
trace_moves_within 15 || fail "P did not go on after the focus came back"
kill -TERM "$game_pid"
wait_for_exit 30
pass "the window losing focus paused the run ($lost_at updates) until P"
