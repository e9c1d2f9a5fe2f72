#!/bin/bash
# The sound as a player hears it: the game's device captured through an ALSA
# plug that takes what the game sends and converts it, as a sound card
# would, to signed 16-bit stereo at 11000 Hz; then judged: the splash
# silent, and the menu's music at the level and with the spectrum of its
# module rendered offline by DUMB (vexhold-sound-judge). A wrong sample
# format at the device (unsigned asked for signed samples) makes the splash
# full-scale and the music noise.
# usage: sound_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
cd "${1:?usage: sound_test.sh BUILD_DIR}"
[ -x ./vexhold ] && [ -x tests/vexhold-sound-judge ] || fail "no ./vexhold or tests/vexhold-sound-judge in $PWD"

start_display
home=$e2e_tmp/home-sound
mkdir -p "$home"
: >"$e2e_tmp/sound.raw"
cat >"$home/.asoundrc" <<EOF
pcm.!default { type plug; slave { pcm "capture"; format S16_LE; rate 11000; channels 2 } }
pcm.capture { type file; slave.pcm "null"; file "$e2e_tmp/sound.raw"; format "raw" }
EOF
rec=$e2e_tmp/session.script
start_game "$home" -- --record "$rec"

catch_screen 60 splash looks_like_splash
splash_bytes=$(cat "$e2e_tmp/sound-at-shot")
wait_for_screen 30 menu looks_like_menu 0
menu_bytes=$(sound_bytes)
# Eight seconds of the menu's music.
music_bytes=$((11000 * 4 * 8))
wait_until 120 sh -c "[ \$(stat -c %s '$e2e_tmp/sound.raw') -gt $((menu_bytes + music_bytes)) ]" ||
    fail "the sound stopped flowing in the menu ($(sound_bytes) bytes)"
end_bytes=$(sound_bytes)
xdotool key --delay 80 Escape
wait_for_exit 30
[ "$game_status" -eq 0 ] || fail "status $game_status after Esc in the menu"

# The track the menu played: the recording's last music line.
track=$(sed -n 's/^# [0-9]* music \([0-9]\)$/\1/p' "$rec" | tail -n 1)
[ -n "$track" ] || fail "no music in the recording: $(cat "$rec")"
module=xm/$(echo c1 c2 c3 d | cut -d ' ' -f $((track + 1))).xm
tests/vexhold-sound-judge "$e2e_tmp/sound.raw" "$splash_bytes" "$menu_bytes" "$end_bytes" "$module" \
    >"$e2e_tmp/judged" || fail "the sound is not the game's: $(cat "$e2e_tmp/judged")"
cat "$e2e_tmp/judged"
pass "the splash silent, the menu's music ($module) as DUMB renders it"
