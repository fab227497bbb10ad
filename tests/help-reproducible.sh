#!/usr/bin/env bash
# The help file compiles to the same bytes twice over when SOURCE_DATE_EPOCH is set,
# as a release build sets it; without it the two differ (chmcmd writes the time of
# the compilation), which shows that the comparison can see the difference.
# Usage: help-reproducible.sh HELP_SOURCES CHMCMD
set -euo pipefail
SRC=$1
CHMCMD=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

compile() { # compile FOLDER [SOURCE_DATE_EPOCH]
    cmake -DSRC="$SRC" -DDST="$1" -P "$SRC/cp1252.cmake"
    (cd "$1" && "$CHMCMD" brivane.hhp >/dev/null 2>&1) || fail "chmcmd failed in $1"
    if [ -n "${2:-}" ]; then
        (cd "$1" && SOURCE_DATE_EPOCH=$2 python3 "$SRC/chm-stamp.py" brivane.chm) || fail "chm-stamp.py"
    fi
}

compile "$WORK/plain1"
sleep 0.05
compile "$WORK/plain2"
cmp -s "$WORK/plain1/brivane.chm" "$WORK/plain2/brivane.chm" &&
    fail "two compilations without a fixed time gave the same bytes: the check below proves nothing"

compile "$WORK/one" 1797345025
sleep 0.05
compile "$WORK/second/two" 1797345025
cmp "$WORK/one/brivane.chm" "$WORK/second/two/brivane.chm" || fail "the help file differs between two builds"
echo "help file reproducible: ok"
