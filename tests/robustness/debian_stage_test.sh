#!/bin/bash
# scripts/test-debian.sh's own behaviour, with stand-ins for mmdebstrap and
# unshare (no root is made, nothing runs inside): its status is the
# inside's, a failed root is told, SIGTERM ends it within seconds wherever
# it is, and whatever way it ends nothing of it keeps running; its folder
# goes with it, or, when it was killed outright, with the next run.
# usage: debian_stage_test.sh SOURCE_DIR
set -u
source_dir=$(cd "${1:?usage: debian_stage_test.sh SOURCE_DIR}" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "skipped: test-debian.sh runs as root only"; exit 77; }

work=$(mktemp -d)
runs=()
cleanup()
{
    for pid in "${runs[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    cat "$work/pids" >>"$work/all-pids" 2>/dev/null
    [ -f "$work/all-pids" ] && while read -r pid; do kill -KILL "$pid" 2>/dev/null; done <"$work/all-pids"
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/bin" "$work/tmp"

# The stand-ins note their process ids and what has started, then do what
# STANDIN_ROOT and STANDIN_INSIDE say: ok, fail (a status), or hang.
cat >"$work/bin/mmdebstrap" <<'EOF'
#!/bin/sh
echo $$ >>"$STANDIN_DIR/pids"
: >"$STANDIN_DIR/root-started"
# The root's folder is the last argument but one (the archive's address).
for arg; do root=$last; last=$arg; done
case $STANDIN_ROOT in
ok) mkdir -p "$root/etc" && head -c 100000 /dev/zero >"$root/etc/filler" ;;
fail) echo "E: the stand-in could not make the root"; exit 1 ;;
hang) exec sleep 600 ;;
esac
EOF
# As unshare --fork --kill-child: the command runs in a child, which ends
# when this process does, and this one waits for it.
cat >"$work/bin/unshare" <<'EOF'
#!/bin/sh
echo $$ >>"$STANDIN_DIR/pids"
while [ "${1#-}" != "$1" ] || [ "$1" = private ]; do shift; done
setpriv --pdeathsig KILL sh -c '
    echo $$ >>"$STANDIN_DIR/pids"
    [ "$1" = mmdebstrap ] && exec "$@"
    : >"$STANDIN_DIR/inside-started"
    case $STANDIN_INSIDE in
    hang) exec sleep 600 ;;
    *) exit "$STANDIN_INSIDE" ;;
    esac' sh "$@" &
wait $!
EOF
# mmdebstrap counts as installed: it is never fetched.
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
case $* in
*mmdebstrap*) printf 'install ok installed' ;;
*) exec /usr/bin/dpkg-query "$@" ;;
esac
EOF
chmod +x "$work/bin"/*

# run ROOT INSIDE: starts test-debian.sh with those stand-ins; sets run_pid.
run()
{
    cat "$work/pids" >>"$work/all-pids" 2>/dev/null
    : >"$work/pids"
    rm -f "$work/root-started" "$work/inside-started"
    env PATH="$work/bin:$PATH" TMPDIR="$work/tmp" STANDIN_DIR="$work" STANDIN_ROOT="$1" \
        STANDIN_INSIDE="$2" sh "$source_dir/scripts/test-debian.sh" >"$work/out" 2>&1 &
    run_pid=$!
    runs+=("$run_pid")
}

# wait_gone SECONDS PID...: true once none of them is running.
wait_gone()
{
    local limit=$(($1 * 10)) pid
    shift
    for pid; do
        while kill -0 "$pid" 2>/dev/null && [ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)" != Z ]; do
            limit=$((limit - 1))
            [ "$limit" -gt 0 ] || return 1
            sleep 0.1
        done
    done
}

# under_way STAGE: true once STAGE (root or inside) has started.
under_way() { [ -f "$work/$1-started" ]; }

check_output=$work/out
. "$(dirname "$0")/check.sh"

# Not a stage's folder, whatever it holds: never removed.
mkdir -p "$work/tmp/vexhold-e2e.AbCdEf/root"

# name | root | inside | signal | when | status
while IFS='|' read -r name root inside signal when want; do
    run "$root" "$inside"
    if [ "$signal" != - ]; then
        for _ in $(seq 300); do under_way "$when" && break; sleep 0.1; done
        kill "-$signal" "$run_pid"
    fi
    # Within seconds of a signal; the stand-ins take no time otherwise.
    if ! wait_gone 15 "$run_pid"; then
        check "$name: ends within 15 s" false
        kill -KILL "$run_pid"
        continue
    fi
    status=0
    wait "$run_pid" || status=$?
    # shellcheck disable=SC2046
    check "$name: status $status, nothing of it still running" \
        "[ $status -eq $want ] && wait_gone 5 $(tr "\n" " " <"$work/pids")"
    if [ "$signal" = KILL ]; then
        check "$name: its folder is left" "ls -d '$work/tmp'/vexhold-debian-trixie.* >/dev/null 2>&1"
    else
        check "$name: its folder is removed" "! ls -d '$work/tmp'/vexhold-debian-* >/dev/null 2>&1"
    fi
    case $name in
    "the root fails") check "$name: the log is shown" "grep -q 'E: the stand-in' '$work/out'" ;;
    esac
done <<'EOF'
passes|ok|0|-|-|0
the inside fails|ok|3|-|-|3
the root fails|fail|0|-|-|1
SIGTERM while the root is made|hang|0|TERM|root|143
SIGTERM inside|ok|hang|TERM|inside|143
SIGKILL inside|ok|hang|KILL|inside|137
a later run|ok|0|-|-|0
EOF
check "another program's folder is left alone" "[ -d '$work/tmp/vexhold-e2e.AbCdEf/root' ]"
[ "$failures" -eq 0 ]
