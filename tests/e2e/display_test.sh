#!/bin/bash
# The game on a player's desktop, under Xvfb at several screen sizes, with
# and without a window manager (openbox): full screen fills the screen with
# the whole picture, scaled, 4:3, centred on black; no keyboard or pointer
# grab; --window is a managed window at a whole scale with the game's class,
# icon and pid; a window manager that misses or holds the window's map
# request neither hangs the game nor keeps a stop signal from it;
# Alt+Enter switches both ways; a close request ends the game
# with status 0; when the screen changes size (RandR), full screen fits the
# new size and a window takes its whole scale on it. A window's frame fits
# the screen (scale lowered, --scale too, with a line), and maximised the
# window shows the picture fitted; on two monitors the game plays on one,
# --display choosing which.
# usage: display_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
cd "${1:?usage: display_test.sh BUILD_DIR}"
[ -x ./vexhold ] || fail "no ./vexhold in $PWD"
home=$(make_home file)

# in_rect CHECK RECT [ARGS...] FILE: the CHECK of the game's screens, run
# with ARGS on the picture inside RECT of FILE sampled back to 800x600.
in_rect()
{
    local check=$1 rect=$2
    shift 2
    convert "${!#}" -crop "$rect" +repage -sample '800x600!' "$e2e_tmp/unscaled.png"
    "$check" "${@:1:$#-1}" "$e2e_tmp/unscaled.png"
}
menu_in() { in_rect looks_like_menu "$1" 0 "$2"; }

# Below 1x the picture is a filtered reduction: one-pixel strokes blend with
# the green around them and are never exactly white. The menu then: green
# in the middle, light strokes in the title, both entries, none at the
# splash's text.
count_light() { rgb_lines "$1" "$2" | awk -F, '$3 >= 190 { n++ } END { print n + 0 }'; }
looks_like_reduced_menu()
{
    [ "$(pixel "$1" 400 300)" = "$background" ] &&
        [ "$(count_light "$1" 120x25+590+5)" -ge 15 ] &&
        [ "$(count_light "$1" 80x12+105+419)" -ge 150 ] &&
        [ "$(count_light "$1" 80x12+105+439)" -ge 5 ] &&
        [ "$(count_light "$1" 80x12+105+439)" -le 150 ] &&
        [ "$(count_light "$1" 160x30+80+35)" -eq 0 ]
}
reduced_menu_in() { in_rect looks_like_reduced_menu "$1" "$2"; }

# all_black FILE WxH+X+Y: every pixel of the region is black.
all_black()
{
    [ "$(convert "$1" -crop "$2" +repage -format '%[fx:maxima]' info:)" = 0 ]
}

# black_outside RECT W H FILE: the bars beside or above the picture are black.
black_outside()
{
    local w=$2 h=$3 img=$4 fw fh x y
    IFS='x+' read -r fw fh x y <<<"$1"
    if [ "$x" -gt 0 ]; then
        all_black "$img" "${x}x${h}+0+0" && all_black "$img" "$((w - x - fw))x${h}+$((x + fw))+0" ||
            return 1
    fi
    if [ "$y" -gt 0 ]; then
        all_black "$img" "${w}x${y}+0+0" && all_black "$img" "${w}x$((h - y - fh))+0+$((y + fh))" ||
            return 1
    fi
}

# Another client can grab the keyboard and the pointer: the game holds
# neither. Prints "keyboard pointer" grab results, 0 = GrabSuccess.
grab_results()
{
    python3 - <<'PY'
import ctypes
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_int, ctypes.c_ulong]
x.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint,
                           ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong,
                           ctypes.c_ulong]
d = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(d)
print(x.XGrabKeyboard(d, root, 0, 1, 1, 0), x.XGrabPointer(d, root, 0, 0, 1, 1, 0, 0, 0))
PY
}

game_window() { xdotool search --classname '^io\.github\.vexhold\.vexhold$' | head -n 1; }

# window_geometry: "WxH+X+Y" of the game's outer window on the screen.
window_geometry()
{
    xwininfo -id "$(game_window)" |
        awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
             /Width:/ { w = $2 } /Height:/ { h = $2 } END { printf "%dx%d+%d+%d\n", w, h, x, y }'
}

# ---- full screen at each size, no window manager -----------------------
for size in 800x600 1920x1080 3840x2160 640x480; do
    w=${size%x*} h=${size#*x}
    start_display "$size"
    start_game "$home"
    rect=$(fit_of "$w" "$h")
    check=menu_in
    [ "$w" -lt 800 ] && check=reduced_menu_in
    wait_for_screen 60 "menu-$size" "$check" "$rect"
    black_outside "$rect" "$w" "$h" "$e2e_tmp/menu-$size.png" ||
        fail "$size: not black around the picture at $rect"
    [ "$(grab_results)" = "0 0" ] || fail "$size: the keyboard or pointer is grabbed"
    xdotool key --delay 80 Escape
    wait_for_exit 15
    [ "$game_status" -eq 0 ] || fail "$size: Esc in the menu ended with $game_status"
    stop_display
    pass "$size full screen: the whole menu at $rect, black around, nothing grabbed"
done

# ---- under a window manager: full screen, Alt+Enter, close ----------------
alt_enter()
{
    xdotool keydown alt
    sleep 0.1
    xdotool key Return
    sleep 0.1
    xdotool keyup alt
}

# A window manager still starting when the game maps its window (the game
# started with the session, on a busy machine) can miss the map request,
# and one that hangs maps nothing: openbox held (SIGSTOP) from the moment
# it announces itself. Sets wm_pid.
start_held_window_manager()
{
    local deadline=$((SECONDS + 20))
    # A manager that ended leaves its announcement behind.
    xprop -root -remove _NET_SUPPORTING_WM_CHECK
    openbox --sm-disable >"$e2e_tmp/openbox.log" 2>&1 &
    wm_pid=$!
    e2e_pids="$wm_pid $e2e_pids"
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "openbox did not start"
    done
    kill -STOP "$wm_pid"
}

start_display 1920x1080
start_held_window_manager
start_game "$home"
sleep 2
kill -TERM "$game_pid"
wait_for_exit 5
[ "$game_status" -eq 143 ] || fail "SIGTERM while the window manager held the window: status $game_status"
kept=$(ls -t "$home/.local/state/vexhold/recordings/"*.script | head -n 1)
tail -n 1 "$kept" | grep -qE '^[0-9]+ end$' || fail "SIGTERM before the window showed: $kept has no end line"
pass "SIGTERM while the window manager has not mapped the window: status 143, the recording ended"

kill -KILL "$wm_pid"
wait "$wm_pid" 2>/dev/null || true
start_held_window_manager
start_game "$home"
sleep 2
kill -CONT "$wm_pid"
wait_for_screen 60 wm-menu menu_in 1440x1080+240+0
wait_until 10 sh -c "xprop -id $(game_window) _NET_WM_STATE | grep -q FULLSCREEN" ||
    fail "full screen without the window manager's full-screen state"
[ "$(window_geometry)" = 1920x1080+0+0 ] || fail "full screen window at $(window_geometry)"
[ "$(grab_results)" = "0 0" ] || fail "the keyboard or pointer is grabbed under openbox"
pass "full screen under openbox: managed, full-screen state, picture fitted, nothing grabbed"

alt_enter
wait_until 10 sh -c "[ \"\$(xwininfo -id $(game_window) | awk '/Width:/ { print \$2 }')\" = 800 ]" ||
    fail "Alt+Enter did not make an 800x600 window (now $(window_geometry))"
xprop -id "$(game_window)" _NET_WM_STATE | grep -q FULLSCREEN && fail "window still full screen"
xprop -id "$(game_window)" _NET_FRAME_EXTENTS | grep -q '= 0, 0, 0, 0' &&
    fail "the window has no frame"
geometry=$(window_geometry)
wait_for_screen 20 wm-window menu_in "800x600+${geometry#*+}"
alt_enter
wait_until 10 sh -c "[ \"\$(xwininfo -id $(game_window) | awk '/Width:/ { print \$2 }')\" = 1920 ]" ||
    fail "Alt+Enter did not go back to full screen (now $(window_geometry))"
# Same colours after two mode switches: the game's colours are still right.
wait_for_screen 20 wm-back menu_in 1440x1080+240+0
xdotool key --delay 80 Down
wait_for_screen 15 wm-back-exit in_rect looks_like_menu 1440x1080+240+0 1
pass "Alt+Enter: to a framed 800x600 window and back, game going on, colours right"

wmctrl -c vexhold
wait_for_exit 10
[ "$game_status" -eq 0 ] || fail "the close request ended the game with $game_status"
pass "the window manager's close request ends the game, status 0"

# ---- --window at 3840x2160: a whole scale, identity -------------------------
kill "$wm_pid"
stop_display
start_display 3840x2160
start_window_manager
start_game "$home" -- --window
wait_until 30 sh -c "[ -n \"\$(xdotool search --classname '^io\.github\.vexhold\.vexhold$')\" ]" || fail "no window"
wait_until 30 sh -c "[ \"\$(xwininfo -id \$(xdotool search --classname '^io\.github\.vexhold\.vexhold\$' | head -n 1) | awk '/Width:/ { print \$2 }')\" = 2400 ]" ||
    fail "--window on 3840x2160 is $(window_geometry), not 2400x1800 (scale 3)"
window=$(game_window)
# The desktop entry's name: GNOME and KDE match a window to its entry by it.
xprop -id "$window" WM_CLASS | grep -qF '= "io.github.vexhold.vexhold", "io.github.vexhold.vexhold"' ||
    fail "WM_CLASS: $(xprop -id "$window" WM_CLASS)"
[ "$(xprop -id "$window" _NET_WM_PID | awk '{ print $3 }')" = "$game_pid" ] ||
    fail "_NET_WM_PID is not the game's pid $game_pid: $(xprop -id "$window" _NET_WM_PID)"
xprop -id "$window" WM_NAME | grep -q '"vexhold"' || fail "title: $(xprop -id "$window" WM_NAME)"
# The icon: the 16 pixel art at 64 pixels square, 2 + 64^2 values.
icon_values=$(xprop -id "$window" -notype -f _NET_WM_ICON 32c ' $0+\n' _NET_WM_ICON | tr ',' '\n' | grep -c .)
[ "$icon_values" -eq $((2 + 64 * 64)) ] || fail "_NET_WM_ICON has $icon_values values"
xprop -id "$window" -notype -f _NET_WM_ICON 32x ' $0+\n' _NET_WM_ICON | tr ',' '\n' | sed 's/ //g' |
    grep -qx '0xffb1e48b' || fail "_NET_WM_ICON lacks the sky colour of the icon's art"
geometry=$(window_geometry)
wait_for_screen 30 window-3x menu_in "2400x1800+${geometry#*+}"
xdotool key --delay 80 Escape
wait_for_exit 15
[ "$game_status" -eq 0 ] || fail "--window: Esc in the menu ended with $game_status"
pass "--window: managed 2400x1800 (scale 3), class, title, pid and icon"

# ---- the screen changing size (RandR) -------------------------------------
# set_screen_size W H: what a desktop's display settings do, through RandR:
# the output off, the screen resized. (Xvfb's output reports no rotation,
# which the xrandr tool sends back and the server refuses.)
set_screen_size()
{
    python3 - "$1" "$2" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
r = ctypes.cdll.LoadLibrary("libXrandr.so.2")
class Resources(ctypes.Structure):
    _fields_ = [("timestamp", ctypes.c_ulong), ("config_timestamp", ctypes.c_ulong),
                ("ncrtc", ctypes.c_int), ("crtcs", ctypes.POINTER(ctypes.c_ulong))]
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
r.XRRGetScreenResources.restype = ctypes.POINTER(Resources)
r.XRRGetScreenResources.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
r.XRRSetCrtcConfig.argtypes = [ctypes.c_void_p, ctypes.POINTER(Resources), ctypes.c_ulong,
                               ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_ulong,
                               ctypes.c_ushort, ctypes.c_void_p, ctypes.c_int]
r.XRRSetScreenSize.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 4
d = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(d)
res = r.XRRGetScreenResources(d, root)
for i in range(res.contents.ncrtc):
    r.XRRSetCrtcConfig(d, res, res.contents.crtcs[i], 0, 0, 0, 0, 1, None, 0)
w, h = int(sys.argv[1]), int(sys.argv[2])
r.XRRSetScreenSize(d, root, w, h, w * 254 // 960, h * 254 // 960)
x.XSync(d, 0)
PY
    [ "$(xdotool getdisplaygeometry)" = "$1 $2" ] || fail "the screen did not become $1x$2"
}

window_now() { [ -z "$(game_window)" ] && echo "missing" || window_geometry; }

# window_width_is W: the game's window is there and W wide.
window_width_is()
{
    local window
    window=$(game_window)
    [ -n "$window" ] && [ "$(xwininfo -id "$window" | awk '/Width:/ { print $2 }')" = "$1" ]
}

# Full screen, with and without a window manager: 1920x1080 -> 1024x768 -> back.
for wm in openbox none; do
    start_display 1920x1080
    [ "$wm" = openbox ] && start_window_manager
    start_game "$home"
    wait_for_screen 60 "resize-$wm" menu_in 1440x1080+240+0
    set_screen_size 1024 768
    wait_for_screen 20 "resize-$wm-small" menu_in 1024x768+0+0
    set_screen_size 1920 1080
    wait_for_screen 20 "resize-$wm-large" menu_in 1440x1080+240+0
    black_outside 1440x1080+240+0 1920 1080 "$e2e_tmp/resize-$wm-large.png" ||
        fail "$wm: not black around the picture after the screen grew back"
    xdotool key --delay 80 Escape
    wait_for_exit 15
    [ "$game_status" -eq 0 ] || fail "$wm: Esc after the size changes ended with $game_status"
    [ "$wm" = openbox ] && kill "$wm_pid"
    stop_display
    pass "full screen ($wm): fitted to 1024x768 when the screen shrank, to 1920x1080 again"
done

# A window at scale 2 on 1920x1280 takes scale 1 when the screen shrinks, and
# Alt+Enter then makes full screen at the new size.
start_display 1920x1280
start_window_manager
start_game "$home" -- --window
wait_until 30 window_width_is 1600 ||
    fail "--window on 1920x1280 is $(window_now), not 1600x1200 (scale 2)"
set_screen_size 1024 768
wait_until 10 window_width_is 800 ||
    fail "the window stayed $(window_now) on the 1024x768 screen"
geometry=$(window_geometry)
wait_for_screen 20 resize-window menu_in "800x600+${geometry#*+}"
alt_enter
wait_until 10 window_width_is 1024 ||
    fail "Alt+Enter after the change made $(window_now), not the 1024x768 screen"
wait_for_screen 20 resize-alt-enter menu_in 1024x768+0+0
xdotool key --delay 80 Escape
wait_for_exit 15
[ "$game_status" -eq 0 ] || fail "--window: Esc after the size change ended with $game_status"
pass "--window: scale 1 on the smaller screen; Alt+Enter then fills 1024x768"

# ---- --window fits the screen, title bar and all ------------------------
# frame_of: "WxH+X+Y" of the game's window with the decorations the window
# manager put around it (nothing until it has said them).
frame_of()
{
    local extents left right top bottom w h x y
    extents=$(xprop -id "$(game_window)" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p')
    [ -n "$extents" ] || return 1
    IFS=', ' read -r left right top bottom <<<"$extents"
    IFS='x+' read -r w h x y <<<"$(window_geometry)"
    echo "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))"
}

# frame_within WxH+X+Y: the game's decorated window is the width it should
# be ($want_width) and lies wholly inside the area.
frame_within()
{
    local frame fw fh fx fy aw ah ax ay
    [ -n "$(game_window)" ] && frame=$(frame_of) || return 1
    IFS='x+' read -r fw fh fx fy <<<"$frame"
    IFS='x+' read -r aw ah ax ay <<<"$1"
    [ "$(window_geometry | cut -dx -f1)" = "$want_width" ] && [ "$fw" -gt "$(window_geometry | cut -dx -f1)" ] &&
        [ "$fx" -ge "$ax" ] && [ "$fy" -ge "$ay" ] &&
        [ $((fx + fw)) -le $((ax + aw)) ] && [ $((fy + fh)) -le $((ay + ah)) ]
}

# window_case SIZE WIDTH ARGS...: on a SIZE screen under openbox the game
# started with ARGS has a WIDTH wide window whose frame is on the screen,
# with the whole menu in it.
# menu_in_window NAME: the whole menu shows in the game's window.
menu_in_window()
{
    local geometry
    geometry=$(window_geometry)
    wait_for_screen 30 "$1" menu_in "${geometry%%+*}+${geometry#*+}"
}

quit_game()
{
    xdotool key --delay 80 Escape
    wait_for_exit 15
    [ "$game_status" -eq 0 ] || fail "$1: Esc in the menu ended with $game_status"
}

window_case()
{
    local size=$1
    want_width=$2
    shift 2
    start_display "$size"
    start_window_manager
    start_game "$home" -- "$@"
    wait_until 30 frame_within "$size+0+0" ||
        fail "$size $*: the window is $(window_now), its frame $(frame_of), not $want_width wide inside the screen"
    menu_in_window "fit-$size"
    quit_game "$size $*"
    kill "$wm_pid"
    stop_display
}

# 2x is 1600x1200: with its title bar it does not fit 1200 rows.
window_case 1920x1200 800 --window
! grep -v '^ALSA lib' "$e2e_tmp/stderr" | grep -q . || fail "1920x1200 said: $(cat "$e2e_tmp/stderr")"
pass "--window on 1920x1200: scale 1, the frame on the screen, the whole menu shown"
window_case 1280x1024 800 --window
pass "--window on 1280x1024: the frame on the screen"

# Resizable: maximised, the picture fills the window's height, 4:3, centred.
start_display 1920x1200
start_window_manager
start_game "$home" -- --window
want_width=800
wait_until 30 frame_within 1920x1200+0+0 || fail "--window on 1920x1200: $(window_now) before maximising"
wmctrl -i -r "$(game_window)" -b add,maximized_vert,maximized_horz
wait_until 20 window_width_is 1920 || fail "maximised, the window is $(window_now)"
IFS='x+' read -r w h x y <<<"$(window_geometry)"
IFS='x+' read -r fw fh fx fy <<<"$(fit_of "$w" "$h")"
wait_for_screen 30 maximised menu_in "${fw}x$fh+$((x + fx))+$((y + fy))"
quit_game maximised
kill "$wm_pid"
stop_display
pass "--window maximised to ${w}x$h: the menu fitted ${fw}x$fh in it"
window_case 1920x1080 800 --window --scale 2
[ "$(grep -c '^vexhold: --scale 2 does not fit the display .*: scale 1$' "$e2e_tmp/stderr")" = 1 ] ||
    fail "--scale 2 on 1920x1080 lowered without its one line: $(cat "$e2e_tmp/stderr")"
pass "--scale 2 on 1920x1080: lowered to 1 with one line saying so"

# ---- two monitors side by side on one X screen -------------------------
# Xvfb's one 3840x1080 output split by RandR into two 1920x1080 monitors, as
# a desktop with two side by side has them; openbox learns them through
# Xinerama. Full screen covers one monitor, black on the other; --window is
# on one monitor, never across the seam; --display 1 picks the other.
left=1920x1080+0+0 right=1920x1080+1920+0
two_monitors()
{
    start_display 3840x1080
    xrandr --setmonitor left 1920/508x1080/286+0+0 screen >/dev/null
    xrandr --setmonitor right 1920/508x1080/286+1920+0 none >/dev/null
    [ "$(xrandr --listmonitors | head -n 1)" = "Monitors: 2" ] || fail "no two monitors: $(xrandr --listmonitors)"
    start_window_manager
}

# full_screen_on MONITOR OTHER: the game's window covers MONITOR exactly and
# shows the menu fitted there; OTHER stays black.
full_screen_on()
{
    local x=${1#*+}
    x=${x%+*}
    wait_until 30 window_is "$1" || fail "full screen is $(window_now), not the monitor $1"
    wait_for_screen 30 "monitor-$x" menu_in "1440x1080+$((x + 240))+0"
    all_black "$e2e_tmp/monitor-$x.png" "$2" || fail "full screen on $1 reaches the other monitor $2"
}
window_is() { [ -n "$(game_window)" ] && [ "$(window_geometry)" = "$1" ]; }

two_monitors
start_game "$home" -- --window
want_width=800
wait_until 30 frame_within "$left" || fail "--window on two monitors: $(window_now), frame $(frame_of), not inside $left"
menu_in_window two-monitors-window
quit_game "--window, two monitors"
start_game "$home"
full_screen_on "$left" "$right"
quit_game "full screen, two monitors"
pass "two monitors: --window inside the first monitor, full screen covers it and only it"

start_game "$home" -- --display 1
full_screen_on "$right" "$left"
alt_enter
wait_until 20 frame_within "$right" || fail "Alt+Enter on display 1: $(window_now), frame $(frame_of), not inside $right"
menu_in_window display-1-window
quit_game "--display 1"
start_game "$home" -- --display 2 --window
wait_until 30 frame_within "$left" || fail "--display 2 of 2: $(window_now), frame $(frame_of), not inside $left"
[ "$(grep -c '^vexhold: no display 2 (there are 2, from 0): playing on the first$' "$e2e_tmp/stderr")" = 1 ] ||
    fail "--display 2 of 2 said: $(cat "$e2e_tmp/stderr")"
menu_in_window display-2-window
quit_game "--display 2"
pass "--display 1: full screen on the other monitor, Alt+Enter a window there; --display 2 of 2: said once, the first"
