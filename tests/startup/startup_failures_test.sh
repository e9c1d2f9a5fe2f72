#!/bin/sh
# Start-up failures: each missing or unusable file gives one clear message
# naming it and exit status 1; a missing module only silences its track.
# Hostile names and lines on the command line are told on one line, and the
# game's own standard streams are refused as its recording.
# (The game without a display is covered by tests/e2e/no_display_test.sh.)
# usage: startup_failures_test.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The game keeps its sessions under the private HOME below, never the caller's.
unset XDG_STATE_HOME
failures=0

# A fresh copy of the game's folders with one change made by $2.
prepare() {
    rm -rf "$work/game"
    mkdir -p "$work/game"
    cp -r "$build/bmp" "$build/xm" "$work/game/"
    (cd "$work/game" && sh -c "$1")
}

# expect NAME STATUS MESSAGE_PATTERN: runs the headless game (Esc at once in
# the menu) and checks the status and standard error.
expect() {
    printf '0 OTHER\n1 -\n3 ESC\n' > "$work/leave.script"
    # Bounded: a file that makes start-up wait fails here instead of hanging.
    (cd "$work/game" && timeout 20 "$build/vexhold-replay" "$work/leave.script" > "$work/out" 2> "$work/err")
    status=$?
    if [ "$status" -ne "$2" ] || { [ -n "$3" ] && ! grep -q -- "$3" "$work/err"; }; then
        echo "FAIL $1: status $status, stderr:"; cat "$work/err"
        failures=$((failures + 1))
    else
        echo "ok   $1"
    fi
}

prepare "rm bmp/font.pcx";                 expect "font missing" 1 "bmp/font.pcx: file not found"
prepare ": > bmp/font.pcx";                expect "font empty" 1 "bmp/font.pcx: not a bitmap font"
# Written byte by byte: an image tool may store an all-black picture at a
# smaller depth, and this case needs the 8-bit, one-plane PCX the font uses.
black_pcx() {
    python3 -c '
import struct, sys
w, h = 40, 9
header = struct.pack("<BBBBhhhhhh48sBBhh58s", 10, 5, 1, 8, 0, 0, w - 1, h - 1, 72, 72,
                     bytes(48), 0, 1, w, 1, bytes(58))
rows = bytes([0xC0 | w, 0]) * h  # each row one run of colour 0
sys.stdout.buffer.write(header + rows + bytes([12]) + bytes(768))
' > "$1"
}
prepare "true"; black_pcx "$work/game/bmp/font.pcx"
                                           expect "font without glyphs" 1 "bmp/font.pcx: 0 glyphs"
prepare "python3 '$here/font_without_last_glyph.py' bmp/font.pcx f && mv f bmp/font.pcx"
                                           expect "font one glyph short" 1 "bmp/font.pcx: 94 glyphs"
prepare "rm bmp/leveltiles.bmp";           expect "tiles missing" 1 "bmp/leveltiles.bmp: file not found"
prepare "head -c 20 bmp/vignettes.bmp > v; mv v bmp/vignettes.bmp"
                                           expect "sheet truncated" 1 "bmp/vignettes.bmp: not a picture"
prepare "convert -size 39x16 xc:red BMP3:bmp/playersprite.bmp"
                                           expect "player sheet too small" 1 "bmp/playersprite.bmp: 39x16 pixels, too small"
prepare "convert -size 90x78 xc:red BMP3:bmp/leveltiles.bmp"
                                           expect "tile sheet too small" 1 "bmp/leveltiles.bmp: 90x78 pixels, too small"
prepare "convert -size 2x3 xc:red BMP3:bmp/box.bmp"
                                           expect "item too small" 1 "bmp/box.bmp: 2x3 pixels, too small"
prepare "rm xm/c2.xm; head -c 500 xm/d.xm > d; mv d xm/d.xm"
                                           expect "modules missing or cut" 0 ""
[ -s "$work/err" ] && { echo "FAIL: a missing module is not silent"; failures=$((failures + 1)); }
# Files that are not regular or absurdly large are refused without reading
# them, and what is there is said (a folder is not a missing file).
prepare "rm bmp/box.bmp; mkfifo bmp/box.bmp"
                                           expect "FIFO as a picture" 1 "bmp/box.bmp: .*(not a regular file)"
prepare "rm bmp/vignettes.bmp; mkdir bmp/vignettes.bmp"
                                           expect "folder as a picture" 1 "bmp/vignettes.bmp: .*(it is a folder)"
prepare "ln -sf /dev/zero bmp/vignettes.bmp"
                                           expect "picture linked to /dev/zero" 1 "bmp/vignettes.bmp: .*(not a regular file)"
prepare "truncate -s 200M bmp/leveltiles.bmp"
                                           expect "picture of 200 MB" 1 "bmp/leveltiles.bmp: .*(larger than any file the game reads)"
prepare "rm xm/c2.xm; mkfifo xm/c2.xm";    expect "FIFO as a module" 0 ""


# The game's own refusals of hostile names and lines, before any display:
# one line (the usage may follow), control characters escaped, the quoted
# excerpt cut, no forged line. hostile STATUS WORDS ARG...: the line must
# hold WORDS.
mkdir -p "$work/home"
usage=$("$build/vexhold" --help)
hostile() {
    want=$1 words=$2
    shift 2
    (cd "$work" && HOME="$work/home" DISPLAY= WAYLAND_DISPLAY= SDL_AUDIODRIVER=dummy \
        timeout 20 "$build/vexhold" "$@" > "$work/out" 2> "$work/err")
    status=$?
    first=$(grep -v '^vexhold: ignoring unknown argument' "$work/err" | head -n 1)
    rest=$(grep -v '^vexhold: ' "$work/err")
    if [ "$status" -ne "$want" ] || ! grep -qF -- "$words" "$work/err" ||
        [ "${first#vexhold: }" = "$first" ] ||
        { [ -n "$rest" ] && [ "$rest" != "$usage" ]; } ||
        grep -q '^vexhold: fake line' "$work/err" || [ "$(grep -c '^vexhold: ' "$work/err")" -gt 2 ] ||
        LC_ALL=C grep -q '[[:cntrl:]]' "$work/err" ||
        [ "$(LC_ALL=C awk '{ if (length > n) n = length } END { print n + 0 }' "$work/err")" -gt 1000 ]
    then
        printf "FAIL hostile case '%s': status %s, stderr:\n" "$words" "$status"
        head -c 1500 "$work/err" | od -c | head -n 30
        failures=$((failures + 1))
    else
        printf "ok   hostile case '%s'\n" "$words"
    fi
}
esc=$(printf '\033')
printf '0 LEFT\n1 %s]0;owned\007\n' "$esc" > "$work/title.script"
head -c 10485760 /dev/zero | tr '\0' 7 > "$work/huge.script"
hostile 1 '/x\nvexhold: fake line: cannot use it as the data folder' --data "$(printf '/x\nvexhold: fake line')"
hostile 1 '\x1b]0;owned\x07: cannot use it as the data folder' --data "$esc]0;owned$(printf '\007')"
hostile 1 "$(printf '%0197d' 0 | tr 0 d)...: cannot use it" --data "$(printf '%0300d' 0 | tr 0 d)"
hostile 2 "line 2: unknown key '\\x1b]0;owned\\x07'" --play "$work/title.script"
hostile 2 "line 1: '$(printf '%0197d' 0 | tr 0 7)...' is not an update number" --play "$work/huge.script"
hostile 1 '\x1b[2J/r.script: cannot write the recording' --record "$work/$esc[2J/r.script"
hostile 1 "ignoring unknown argument 'a\\nvexhold: fake line'" \
    "$(printf 'a\nvexhold: fake line')" --data "$work/none"
hostile 2 "--scale needs a whole number from 1 to 8, not '\\x1b[2J'" --scale "$esc[2J"

# The game's standard output or error as the recording: refused before the
# file is touched (the trace would overwrite the recording's lines).
printf '0 -\n5 end\n' > "$work/play.script"
for stream in stdout stderr; do
    echo kept > "$work/$stream.txt"
    if [ "$stream" = stdout ]; then
        (cd "$work" && HOME="$work/home" DISPLAY= WAYLAND_DISPLAY= timeout 20 "$build/vexhold" \
            --play play.script --record /dev/stdout >> "$work/stdout.txt" 2> "$work/err")
        status=$?
    else
        (cd "$work" && HOME="$work/home" DISPLAY= WAYLAND_DISPLAY= timeout 20 "$build/vexhold" \
            --play play.script --record /dev/stderr > "$work/out" 2>> "$work/stderr.txt")
        status=$?
        cp "$work/stderr.txt" "$work/err"
    fi
    if [ "$status" -ne 1 ] || ! grep -q "/dev/$stream: cannot write the recording (it is the game's standard" "$work/err" ||
        [ "$(head -n 1 "$work/$stream.txt")" != kept ]; then
        echo "FAIL --record /dev/$stream: status $status, stderr:"; cat "$work/err"
        failures=$((failures + 1))
    else
        echo "ok   --record /dev/$stream refused"
    fi
done

[ "$failures" -eq 0 ]
