# Shared by the end-to-end tests: a private X display, sound into a file,
# screenshots and pixel checks, and waiting on what the game shows.
# Source it from bash; it sets `set -eu` and an EXIT trap that cleans up.
set -eu
# The game keeps every session in the private HOME's state folder, never in
# the caller's.
unset XDG_STATE_HOME

e2e_tmp=$(mktemp -d /tmp/vexhold-e2e.XXXXXX)
e2e_pids=""        # processes to end at exit, newest first
e2e_xvfb_pid=""

e2e_cleanup()
{
    local status=$?
    for pid in $e2e_pids; do
        kill "$pid" 2>/dev/null || true
        kill -CONT "$pid" 2>/dev/null || true   # one held by catch_screen
    done
    # Allegro catches SIGTERM and can hang in its own shutdown: insist.
    for pid in $e2e_pids; do
        wait_until 5 sh -c "! kill -0 $pid 2>/dev/null" || kill -KILL "$pid" 2>/dev/null || true
    done
    [ -n "$e2e_xvfb_pid" ] && kill "$e2e_xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    if [ "$status" -ne 0 ] && [ -n "${E2E_KEEP:-}" ]; then
        echo "kept for inspection: $e2e_tmp" >&2
    else
        rm -rf "$e2e_tmp"
    fi
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM

fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

pass()
{
    echo "ok: $*"
}

now() { date +%s.%N; }

# seconds elapsed since a `now` reading, with millisecond precision
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }

# wait_until SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds;
# false when SECONDS pass first. Generous bounds: CI machines are slow.
wait_until()
{
    local limit=$1 start
    shift
    start=$(now)
    while ! "$@"; do
        if awk -v a="$(since "$start")" -v l="$limit" 'BEGIN { exit !(a > l) }'; then
            return 1
        fi
        sleep 0.1
    done
}

# start_display [WxH]: starts Xvfb (800x600 unless told, 24-bit) on the first
# free display from :90 up and exports DISPLAY. A number another test
# grabbed first only makes us try the next.
start_display()
{
    local n size=${1:-800x600}
    # One display at a time: a server left running would outlive the test
    # and keep its final wait from ever returning.
    [ -z "$e2e_xvfb_pid" ] || stop_display
    for n in $(seq 90 160); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -noreset \
            >"$e2e_tmp/xvfb$n.log" 2>&1 &
        e2e_xvfb_pid=$!
        if wait_until 30 display_answers ":$n" && kill -0 "$e2e_xvfb_pid" 2>/dev/null; then
            export DISPLAY=":$n"
            return 0
        fi
        kill "$e2e_xvfb_pid" 2>/dev/null || true
        wait "$e2e_xvfb_pid" 2>/dev/null || true
        e2e_xvfb_pid=""
    done
    fail "no free X display between :90 and :160"
}

# stop_display: ends the display start_display started (and what runs on it
# must have ended first), so that a test can start another of a new size.
stop_display()
{
    kill "$e2e_xvfb_pid" 2>/dev/null || true
    wait "$e2e_xvfb_pid" 2>/dev/null || true
    e2e_xvfb_pid=""
}

# start_window_manager: openbox on the display, once it manages windows;
# sets wm_pid.
start_window_manager()
{
    openbox --sm-disable >"$e2e_tmp/openbox.log" 2>&1 &
    wm_pid=$!
    e2e_pids="$wm_pid $e2e_pids"
    wait_until 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
        fail "openbox did not start"
}

display_answers()
{
    # A server that died (its number was taken after all) answers nothing:
    # stop waiting at once and let the caller try the next number.
    kill -0 "$e2e_xvfb_pid" 2>/dev/null || return 0
    # The one that answers must be ours: under load another test's server
    # can take the number while ours is still on its way to giving up, and
    # two tests would then share one screen.
    [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X${1#:}-lock")" = "$e2e_xvfb_pid" ] || return 1
    DISPLAY=$1 xdotool getdisplaygeometry >/dev/null 2>&1 </dev/null
}

# make_home KIND: a temporary HOME whose ALSA default is
#   file    - every sample played goes to $e2e_tmp/sound.raw
#   broken  - a device that cannot open, so the game has no sound
make_home()
{
    local home="$e2e_tmp/home-$1"
    mkdir -p "$home"
    case $1 in
    file)
        : >"$e2e_tmp/sound.raw"
        printf 'pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw" }\n' \
            "$e2e_tmp/sound.raw" >"$home/.asoundrc"
        ;;
    broken)
        printf 'pcm.!default { type hw; card 97 }\nctl.!default { type hw; card 97 }\n' \
            >"$home/.asoundrc"
        ;;
    esac
    echo "$home"
}

# start_game HOME [ENV...] [-- ARG...]: starts ./vexhold in the current
# folder with the environment ENV (VAR=VALUE) and the arguments ARG; its
# standard output (the trace) goes to $e2e_tmp/trace, its errors to
# $e2e_tmp/stderr. Sets game_pid.
start_game()
{
    local home=$1 env=()
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        env+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    env HOME="$home" "${env[@]}" ./vexhold "$@" >"$e2e_tmp/trace" 2>"$e2e_tmp/stderr" </dev/null &
    game_pid=$!
    e2e_pids="$game_pid $e2e_pids"
}

game_running() { kill -0 "$game_pid" 2>/dev/null; }

# wait_for_exit SECONDS: waits for the game to end; sets game_status.
wait_for_exit()
{
    wait_until "$1" sh -c "! kill -0 $game_pid 2>/dev/null" || fail "the game did not end within $1 s"
    game_status=0
    wait "$game_pid" || game_status=$?
}

# shot FILE: the whole screen as PNG.
shot()
{
    xwd -root -silent | convert xwd:- png:"$1"
}

# rgb_lines FILE WxH+X+Y: one "R,G,B" line per pixel of the region, row by
# row. Read as raw 8-bit RGB so that how the picture is stored (a grey or
# palette PNG, which ImageMagick picks by version and content) cannot change it.
rgb_lines()
{
    convert "$1" -crop "$2" +repage -depth 8 rgb:- | od -An -v -tu1 -w3 |
        awk 'NF == 3 { print $1 "," $2 "," $3 }'
}

# pixel FILE X Y: "R,G,B"
pixel() { rgb_lines "$1" "1x1+$2+$3"; }

# count_colour FILE WxH+X+Y R,G,B: how many pixels of the region have it.
count_colour() { rgb_lines "$1" "$2" | grep -c -x -- "$3" || true; }

# count_dark FILE WxH+X+Y: pixels whose every channel is below 110.
count_dark()
{
    rgb_lines "$1" "$2" |
        awk -F, '$1 < 110 && $2 < 110 && $3 < 110 { n++ } END { print n + 0 }'
}

# fit_of W H: the picture's rectangle on a W x H screen, WxH+X+Y: the
# largest 4:3 that fits, centred.
fit_of()
{
    awk -v w="$1" -v h="$2" 'BEGIN {
        if (w * 600 <= h * 800) { fw = w; fh = int(w * 600 / 800) }
        else { fh = h; fw = int(h * 800 / 600) }
        printf "%dx%d+%d+%d\n", fw, fh, int((w - fw) / 2), int((h - fh) / 2) }'
}

background=177,228,139
white=255,255,255
black=0,0,0

# --- the game's screens, judged from one screenshot ---------------------

# The splash: green, white text near the top left, no menu entries.
looks_like_splash()
{
    [ "$(pixel "$1" 400 300)" = "$background" ] &&
        [ "$(pixel "$1" 5 5)" = "$background" ] &&
        [ "$(count_colour "$1" 160x30+80+35 "$white")" -ge 20 ] &&
        [ "$(count_colour "$1" 120x40+100+415 "$white")" -eq 0 ]
}

# The menu with entry N (0 Start, 1 Exit) selected: the title at the top
# right, the selected entry a white bar, the other white letters on green.
looks_like_menu()
{
    local sel=$1 img=$2 on_y off_y
    if [ "$sel" = 0 ]; then on_y=419; off_y=439; else on_y=439; off_y=419; fi
    [ "$(pixel "$img" 400 300)" = "$background" ] &&
        [ "$(count_colour "$img" 120x25+590+5 "$white")" -ge 15 ] &&
        [ "$(count_colour "$img" 80x12+105+$on_y "$white")" -ge 150 ] &&
        [ "$(count_colour "$img" 80x12+105+$on_y "$background")" -ge 10 ] &&
        [ "$(count_colour "$img" 80x12+105+$off_y "$white")" -ge 5 ] &&
        [ "$(count_colour "$img" 80x12+105+$off_y "$white")" -le 100 ] &&
        [ "$(count_colour "$img" 160x30+80+35 "$white")" -eq 0 ]
}

# The level: sky, the counter in black at the top left, dark rock bottom right.
looks_like_play()
{
    [ "$(pixel "$1" 100 300)" = "$background" ] &&
        [ "$(count_colour "$1" 30x14+2+2 "$black")" -ge 10 ] &&
        [ "$(count_dark "$1" 330x120+410+430)" -ge 10000 ]
}

# screen_is CHECK [ARGS...]: takes a screenshot to $e2e_tmp/screen.png and
# judges it; the last one stays there for the caller to keep, and the size
# of the captured sound just before it in $e2e_tmp/sound-at-shot.
screen_is()
{
    # What the sound device had taken before the picture: all of it was
    # played while the screen still showed at least what the picture shows.
    if [ -e "$e2e_tmp/sound.raw" ]; then
        stat -c %s "$e2e_tmp/sound.raw" >"$e2e_tmp/sound-at-shot"
    fi
    shot "$e2e_tmp/screen.png" 2>/dev/null || return 1
    "$@" "$e2e_tmp/screen.png"
}

# wait_for_screen SECONDS NAME CHECK [ARGS...]: waits until the screen passes
# CHECK and keeps it as $e2e_tmp/NAME.png.
wait_for_screen() { judge_until screen_is "$@"; }

# catch_screen SECONDS NAME CHECK [ARGS...]: wait_for_screen for a screen
# that lasts a moment (the 2 s splash). Taking and judging a screenshot can
# take longer than that on a loaded machine, so once the game has its window
# it is held (SIGSTOP) meanwhile: the screen judged is still the one shown.
# Before that nothing is judged, so start-up runs unheld. The held time comes
# back as ticks of one long pass, as any stall's does.
catch_screen() { judge_until held_screen_is "$@"; }

held_screen_is()
{
    local status=0
    [ -n "$(xdotool search --classname '^io\.github\.vexhold\.vexhold$' 2>/dev/null)" ] || return 1
    kill -STOP "$game_pid" 2>/dev/null || return 1
    screen_is "$@" || status=$?
    kill -CONT "$game_pid" 2>/dev/null || true
    return "$status"
}

judge_until()
{
    local judge=$1 limit=$2 name=$3
    shift 3
    wait_until "$limit" "$judge" "$@" ||
        { cp "$e2e_tmp/screen.png" "$e2e_tmp/$name-last.png" 2>/dev/null || true
          fail "$name: the screen never showed it within $limit s (last: $e2e_tmp/$name-last.png)"; }
    cp "$e2e_tmp/screen.png" "$e2e_tmp/$name.png"
}

# --- the trace and the sound ---------------------------------------------

trace_lines() { grep -c '^quitting[01]$' "$e2e_tmp/trace" || true; }

# trace_moves_within SECONDS: true when a new tick line appears within SECONDS.
trace_moves_within()
{
    local before
    before=$(trace_lines)
    wait_until "$1" sh -c "[ \$(grep -c '^quitting[01]\$' '$e2e_tmp/trace') -gt $before ]"
}

trace_at_least() { [ "$(trace_lines)" -ge "$1" ]; }

sound_bytes() { stat -c %s "$e2e_tmp/sound.raw"; }

# loudest FROM TO: the peak amplitude (0 to 1) of the captured sound between
# two byte offsets; signed 16-bit stereo, so 0 is silence.
loudest()
{
    local from=$(( $1 / 4 * 4 )) to=$(( $2 / 4 * 4 ))
    [ "$to" -gt "$from" ] || { echo 0; return; }
    tail -c +"$((from + 1))" "$e2e_tmp/sound.raw" | head -c "$((to - from))" |
        sox -t raw -r 44100 -e signed -b 16 -c 2 - -n stat 2>&1 |
        awk '/Maximum amplitude/ { max = $3 } /Minimum amplitude/ { min = -$3 }
             END { print (max > min ? max : min) + 0 }'
}

is_silent() { awk -v a="$1" 'BEGIN { exit !(a == 0) }'; }
is_audible() { awk -v a="$1" 'BEGIN { exit !(a > 0.005) }'; }

# region_diff A B WxH+X+Y: how many pixels of the region differ between two
# pictures.
region_diff()
{
    convert "$1" -crop "$3" +repage "$e2e_tmp/region-a.png"
    convert "$2" -crop "$3" +repage "$e2e_tmp/region-b.png"
    compare -metric AE "$e2e_tmp/region-a.png" "$e2e_tmp/region-b.png" null: 2>&1 || true
}
