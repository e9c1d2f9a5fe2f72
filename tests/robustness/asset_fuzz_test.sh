#!/bin/sh
# Damaged assets: every picture, the font and every module, missing, empty,
# cut short and with seeded byte damage, loaded by the game's real start-up
# in a sanitizer build of vexhold-replay. Each case must end in a running
# game (status 0, nothing on stderr) or in one clear line naming the file
# ("vexhold: bmp/...: ...", status 1). A crash, a hang or any sanitizer
# report fails the case; the failing seed reruns it:
#   asset_mutate BUILD/bmp/font.pcx /tmp/font.pcx SEED
# usage: asset_fuzz_test.sh BUILD_DIR MUTATOR [SEEDS_PER_FILE]
set -u
here=$(cd "$(dirname "$0")" && pwd)

# One case, run by the workers below: FILE KIND ARG.
if [ "${1:-}" = "--case" ]; then
    file=$2 kind=$3 arg=$4
    dir="$work/case.$$"
    mkdir -p "$dir/bmp" "$dir/xm"
    for f in "$build"/bmp/* "$build"/xm/*; do
        ln -s "$f" "$dir/${f#"$build"/}"
    done
    rm "$dir/$file"
    damage="missing"
    case "$kind" in
    missing) ;;
    cut) head -c "$arg" "$build/$file" > "$dir/$file"; damage="cut to $arg bytes" ;;
    seed) damage="seed $arg: $("$mutate" "$build/$file" "$dir/$file" "$arg")" ;;
    esac
    (cd "$dir" && timeout -k 5 60 "$build/vexhold-replay" "$work/leave.script" \
        > /dev/null 2> "$dir/err")
    status=$?
    lines=$(wc -l < "$dir/err")
    verdict=""
    case "$status" in
    0) [ "$lines" -eq 0 ] || verdict="status 0 with output on stderr" ;;
    1) { [ "$lines" -eq 1 ] && grep -q "^vexhold: $file: " "$dir/err"; } ||
           verdict="status 1 without the one clear message" ;;
    124|137) verdict="hung (killed after 60 s)" ;;
    *) verdict="status $status" ;;
    esac
    case "$file" in
    xm/*) [ "$status" -eq 0 ] || verdict="${verdict:-a damaged module stopped the game}" ;;
    esac
    if [ -n "$verdict" ]; then
        echo "FAIL $file ($damage): $verdict"
        head -n 40 "$dir/err"
        rm -rf "$dir"
        exit 1
    fi
    rm -rf "$dir"
    exit 0
fi

build=$(cd "$1" && pwd)
mutate=$2
seeds=${3:-120}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export build mutate work
# Sanitizer reports get their own exit codes so that they never pass for
# the game's status 1; the leak check covers everything the loaders keep.
export ASAN_OPTIONS="exitcode=99:detect_leaks=1:abort_on_error=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="exitcode=98:print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="exitcode=97:suppressions=$here/lsan.supp:print_suppressions=0"
printf '0 OTHER\n1 -\n3 ESC\n' > "$work/leave.script"

cases="$work/cases"
: > "$cases"
for file in bmp/leveltiles.bmp bmp/playersprite.bmp bmp/vignettes.bmp bmp/box.bmp \
            bmp/font.pcx xm/c1.xm xm/c2.xm xm/c3.xm xm/d.xm; do
    size=$(wc -c < "$build/$file")
    echo "$file missing -" >> "$cases"
    # Empty, inside each header, at the first pixel or pattern, and past half.
    for length in 0 1 2 13 14 17 18 37 53 54 60 69 127 128 129 335 336 345 600 \
                  $((size / 2)) $((size - 1)); do
        [ "$length" -lt "$size" ] && echo "$file cut $length" >> "$cases"
    done
    seed=1
    while [ "$seed" -le "$seeds" ]; do
        echo "$file seed $seed" >> "$cases"
        seed=$((seed + 1))
    done
done

total=$(wc -l < "$cases")
# Each line is FILE KIND ARG; xargs runs the cases two at a time.
xargs -P 2 -L 1 sh "$here/asset_fuzz_test.sh" --case < "$cases" > "$work/report"
failed=$(grep -c '^FAIL' "$work/report")
cat "$work/report"
echo "$((total - failed)) of $total damaged-asset cases passed"
[ "$failed" -eq 0 ]
