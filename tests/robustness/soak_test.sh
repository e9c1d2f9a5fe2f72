#!/bin/sh
# Soak: over 500,000 updates of seeded input through a sanitizer build of
# vexhold-replay: route runs into the four-item vignette, random runs that
# die in the spikes or are left with Esc, menus in between. Checks that it
# ends cleanly with no sanitizer report or leak, that every scene kind and
# at least one death were seen, that the player never leaves the screen or
# holds more than 4 items, and that memory stays flat once warmed up.
# usage: soak_test.sh BUILD_DIR ROUTE_SCRIPT [UPDATES] [SEED]
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
route=$2
updates=${3:-520000}
seed=${4:-20240611}
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# A small quarantine keeps the resident size close to what the game holds.
export ASAN_OPTIONS="exitcode=99:detect_leaks=1:quarantine_size_mb=1"
export UBSAN_OPTIONS="exitcode=98:print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"

awk -v seed="$seed" -v updates="$updates" -f "$here/soak_script.awk" "$route" > "$work/soak.script"
cd "$build" || exit 1
# The script ends the game through the menu; its own limit, far past that,
# lifts the replay tool's default one.
"$build/vexhold-replay" "$work/soak.script" --log "$work/log" --limit $((updates * 2)) \
    > "$work/trace" 2> "$work/err" &
pid=$!
# Resident size against the updates run so far (the log's last whole line)
# twice a second while the game runs. Once the log has its end line the
# game is over and the leak check at exit, which needs memory of its own,
# is not the game's: samples from then on are left out.
while kill -0 "$pid" 2>/dev/null; do
    tail -n 1 "$work/log" 2>/dev/null | grep -q ' end ' && break
    rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
    update=$(tail -n 2 "$work/log" 2>/dev/null | head -n 1 | cut -d ' ' -f 1)
    [ -n "$rss" ] && [ -n "$update" ] && echo "$update $rss" >> "$work/rss"
    sleep 0.5
done
wait "$pid"
status=$?
pid=""

[ "$status" -eq 0 ] || fail "status $status"
[ -s "$work/err" ] && { fail "output on stderr:"; head -n 60 "$work/err"; }
tail -n 1 "$work/log" | grep -q " end exit$" || fail "did not end through the menu: $(tail -n 1 "$work/log")"

awk -v want="$updates" '
    $2 == "end" { last = $1 }
    $2 == "scene" { seen[$3] = 1 }
    $2 == "player" {
        if ($3 < 0 || $3 > 788 || $4 < 0 || $4 > 592 || $7 < 0 || $7 > 4) {
            print "FAIL player out of bounds: " $0; bad = 1
        }
        ++players
    }
    END {
        if (last < want) { print "FAIL only " last " updates ran"; bad = 1 }
        split("splash menu play vignette4", kinds, " ")
        for (i = 1; i <= 4; ++i)
            if (!seen[kinds[i]]) { print "FAIL no scene " kinds[i]; bad = 1 }
        print last " updates, " players " player lines checked"
        exit bad
    }' "$work/log" || failures=$((failures + 1))

# A death: the menu straight after a run, with no vignette and no Esc in the
# 60 updates before it.
awk 'NR == FNR { if ($2 == "ESC") esc[$1] = 1; next }
     $2 == "scene" {
         if ($3 == "menu" && previous == "play") {
             hit = 0
             for (t = $1 - 60; t < $1; ++t) if (t in esc) hit = 1
             if (!hit) ++deaths; else ++left
         }
         previous = $3
     }
     END { print deaths + 0 " deaths, " left + 0 " runs left with Esc"; exit deaths == 0 }' \
    "$work/soak.script" "$work/log" || fail "no run ended in the spikes"

# Flat memory: the resident size may rise while the allocator warms up (the
# sanitizer's quarantine fills too), but the last quarter of the updates may
# not hold more than the second one: a leak grows with the updates. The
# quarters are counted in updates, not in seconds, so a machine that runs
# the soak slowly, or unevenly, compares the same stretches of play.
awk -v n="$updates" '
    $1 > n / 4 && $1 <= n / 2 { if ($2 > second) second = $2; ++in_second }
    $1 > 3 * n / 4 { if ($2 > last) last = $2; ++in_last }
    END {
        printf "resident size: peak %d kB in the second quarter of the updates, %d kB in the last (%d and %d samples)\n", second, last, in_second, in_last
        exit !(in_second >= 4 && in_last >= 4 && last <= second + 2048)
    }' "$work/rss" || fail "memory grows during the soak (or too few samples)"

[ "$failures" -eq 0 ]
