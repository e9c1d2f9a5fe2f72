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
"$build/vexhold-replay" "$work/soak.script" --log "$work/log" > "$work/trace" 2> "$work/err" &
pid=$!
# Resident size once a second while it runs.
while kill -0 "$pid" 2>/dev/null; do
    awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null >> "$work/rss"
    sleep 1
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
# sanitizer's quarantine fills too), but the last quarter of the soak may
# not hold more than the second one: a leak grows with the updates.
samples=$(wc -l < "$work/rss")
awk -v n="$samples" '
    NR > n / 4 && NR <= n / 2 && $1 > second { second = $1 }
    NR > 3 * n / 4 && $1 > last { last = $1 }
    END {
        printf "resident size: peak %d kB in the second quarter, %d kB in the last (%d samples)\n", second, last, n
        exit !(n >= 8 && last <= second + 2048)
    }' "$work/rss" || fail "memory grows during the soak (or too few samples)"

[ "$failures" -eq 0 ]
