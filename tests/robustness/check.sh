# shellcheck shell=sh
# Sourced by the script tests here. check NAME CONDITION: evaluates
# CONDITION and says ok or FAIL; a failure shows the file $check_output (the
# output of the run judged) and counts in $failures.
failures=0
check()
{
    if eval "$2"; then
        echo "ok   $1"
    else
        echo "FAIL $1: not $2"
        cat "$check_output"
        failures=$((failures + 1))
    fi
}
