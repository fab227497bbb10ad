#!/usr/bin/env bash
# Start-up of the Windows build under Wine, for information: there is no goal, Wine's
# own costs (its process start above all) are not Windows'.
#
#   bench/wine.sh    builds brivane.exe and bench/barewindow.exe (a main window with one
#                    line edit) with the program's Windows toolchain and static Qt, in
#                    build-windows-bench/, strips both as the packages are stripped, and
#                    prints the median time from launch to each one's window under Wine
#                    and Xvfb, alternating, and the median of the per-pair ratios.
#
# Needs what scripts/install-deps.sh --tests and scripts/install-deps-windows.sh install, and
# Qt for Windows (scripts/qt-mingw.sh). RUNS (default 11) sets the number of pairs;
# WORDS the word list, as for bench/run.sh. Written also to
# build-bench/bench-results-wine.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/xvfb.sh
RUNS=${RUNS:-11}
WORDS=${WORDS:-/usr/share/dict/french}
B=build-bench
W=build-windows-bench

cmake --preset bench >/dev/null
cmake --build --preset bench --target showtime kyvtool >/dev/null
DATA=$B/bench-data
mkdir -p "$DATA/big" "$DATA/window"
if [ ! -s "$DATA/big/kyv8.gli" ] || [ "$WORDS" -nt "$DATA/big/kyv8.gli" ]; then
    rm -f "$DATA/big/kyv8.gli"
    "$B/tools/kyvtool" make "$WORDS" "$DATA/big/kyv8.gli" >/dev/null
fi

QT_MINGW_DIR=$(scripts/qt-mingw.sh)
export QT_MINGW_DIR
cmake --preset windows -B "$W" -DBRIVANE_BUILD_TESTS=OFF -DBRIVANE_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$W" --target brivane barewindow >/dev/null

tmp=$(mktemp -d)
cleanup() {
    WINEPREFIX=$tmp/prefix wineserver -k 2>/dev/null || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
for exe in brivane barewindow; do
    x86_64-w64-mingw32-strip -o "$tmp/$exe.exe" "$(find "$W" -maxdepth 2 -name "$exe.exe" | head -n1)"
done

start_xvfb "$tmp" || { echo "Xvfb did not start" >&2; exit 1; }
unset QT_QPA_PLATFORM
export WINEDEBUG=-all WINEPREFIX=$tmp/prefix HOME=$tmp/home
mkdir -p "$HOME" "$WINEPREFIX"
# One server for every run, as on a desktop where Wine is already up.
wineserver --persistent
WINEDLLOVERRIDES='mscoree=;mshtml=' wineboot --init >"$tmp/wineboot.log" 2>&1

BIG=$(cd "$DATA/big" && pwd)
WIN=$(cd "$DATA/window" && pwd)
wine=$(command -v wine)
# Wine maps windows of its own first: only the programs' windows count.
pair=$(SHOWTIME_TITLE='^(vide|Brivane-8)$' "$B/bench/showtime" "$RUNS" \
    -- "$WIN" "$wine" "$tmp/barewindow.exe" -- "$BIG" "$wine" "$tmp/brivane.exe")
field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$pair"; }
{
    echo "== Brivane-8 start-up under Wine, $(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores, $(wine --version)"
    echo "list: $WORDS; alternating runs: $RUNS of each (one warm-up pair not counted)"
    echo "bare main window with a line edit (barewindow.exe)  $(field a_ms) ms"
    echo "brivane.exe main window                            $(field b_ms) ms"
    echo "ratio brivane.exe / barewindow.exe (no goal): $(field ratio)"
} | tee "$B/bench-results-wine.txt"
