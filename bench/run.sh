#!/usr/bin/env bash
# Word-list benchmarks, for information: nothing here passes or fails on a time.
#
#   bench/run.sh            builds the "bench" preset (build-bench/) and prints:
#   - the floor ratio: whole-process time of dawgkyv (start, load, six look-ups, exit)
#     over that of bench/floor (read, Base64, zlib into one buffer, no set, no Qt),
#     median of alternating runs; goal <= 1.00
#   - the memory ratio: peak resident memory of dawgkyv on the big list minus its peak
#     on a one-word list, over the size of the big list's inflated text; goal <= 1.50
#   - find() in ns per look-up, and each layer of the load (Google Benchmark)
#   - the start-up ratio under Xvfb: launch to main window of brivane over launch to
#     window of a bare Qt program holding one line edit (bench/barewindow); goal <= 1.30.
#     Also the ratio of the processor time each had used by then, steadier on a busy
#     machine.
#     Also against a window without any text (bench/emptywindow), and the same two
#     under a D-Bus session bus, as on a desktop (dbus-run-session). Without a session
#     bus, Qt's accessibility bridge makes every Qt program start dbus-launch.
#   - where start-up time goes: bench/startphases times brivane's start-up steps and
#     the bare window's, phase by phase, wall and processor time
#
# RUNS (default 21) sets the number of alternating runs; WORDS the word list to
# build the big file from (default /usr/share/dict/french, Debian's wfrench).
# STARTUP_ONLY=1 skips everything but the start-up figures.
# Inputs are generated in build-bench/bench-data, never committed. The figures are
# also written to build-bench/bench-results.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/xvfb.sh
RUNS=${RUNS:-21}
WORDS=${WORDS:-/usr/share/dict/french}
B=build-bench

cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null

DATA=$B/bench-data
mkdir -p "$DATA/big" "$DATA/one" "$DATA/window"
if [ ! -s "$DATA/big/kyv8.gli" ] || [ "$WORDS" -nt "$DATA/big/kyv8.gli" ]; then
    rm -f "$DATA/big/kyv8.gli"
    "$B/tools/kyvtool" make "$WORDS" "$DATA/big/kyv8.gli" >/dev/null
fi
printf 'MAISON\n' >"$DATA/one/words.txt"
rm -f "$DATA/one/kyv8.gli"
"$B/tools/kyvtool" make "$DATA/one/words.txt" "$DATA/one/kyv8.gli" >/dev/null

BIG=$(cd "$DATA/big" && pwd)
ONE=$(cd "$DATA/one" && pwd)
WIN=$(cd "$DATA/window" && pwd)
BIN=$(cd "$B" && pwd)
OUT=$B/bench-results.txt

# field NAME LINE: the value of NAME=... in a line printed by proctime or showtime.
field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"; }

# "La liste « … » est valide : elle contient N mots."
checked=$("$B/tools/kyvtool" check "$DATA/big/kyv8.gli")
words=$(sed -n 's/.* contient \([0-9]*\) mots\?\.$/\1/p' <<<"$checked")
text_bytes=$(cd "$BIG" && "$BIN/bench/floor" | grep -o '^[0-9]\+')
file_bytes=$(stat -c %s "$DATA/big/kyv8.gli")

{
echo "== Brivane-8 word-list benchmarks, $(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores"
echo "list: $WORDS, $words words; file $file_bytes bytes; inflated text $text_bytes bytes"
echo "alternating runs: $RUNS of each (one warm-up pair not counted)"
echo

if [ -z "${STARTUP_ONLY:-}" ]; then
floor=$("$BIN/bench/proctime" "$RUNS" -- "$BIG" "$BIN/bench/floor" -- "$BIG" "$BIN/src/dawgkyv")
echo "-- whole process: floor (zlib) vs dawgkyv"
echo "floor ms (median)          $(field a_ms "$floor")"
echo "dawgkyv ms (median)        $(field b_ms "$floor")"
echo "FLOOR RATIO (median of pairs, goal <= 1.00): $(field ratio "$floor")"
echo

ldf=$("$BIN/bench/proctime" "$RUNS" -- "$BIG" "$BIN/bench/floor" -- "$BIG" "$BIN/bench/floor" --libdeflate)
echo "-- the floor's inflater: zlib vs libdeflate (same program otherwise)"
echo "floor with zlib ms         $(field a_ms "$ldf")"
echo "floor with libdeflate ms   $(field b_ms "$ldf")"
echo "ratio libdeflate / zlib    $(field ratio "$ldf")"
echo

mem=$("$BIN/bench/proctime" "$RUNS" -- "$ONE" "$BIN/src/dawgkyv" -- "$BIG" "$BIN/src/dawgkyv")
one_kb=$(field a_rss_kb "$mem")
big_kb=$(field b_rss_kb "$mem")
echo "-- memory: peak resident set of dawgkyv"
echo "one-word list KiB          $one_kb"
echo "big list KiB               $big_kb"
echo "difference KiB             $((big_kb - one_kb))"
echo "inflated text KiB          $((text_bytes / 1024))"
echo "MEMORY RATIO (goal <= 1.50): $(awk -v d=$((big_kb - one_kb)) -v t="$text_bytes" \
    'BEGIN { printf "%.3f", d * 1024 / t }')"
echo "dawgkyv on the one-word list ms (process start and Qt): $(field a_ms "$mem")"
echo

echo "-- find() and the layers of the load (Google Benchmark, in one process)"
BRIVANE_BENCH_LIST="$BIG/kyv8.gli" "$BIN/bench/bench_dico" --benchmark_min_time=0.3 2>&1 |
    grep -E '^(BM_|Benchmark|-)'
echo

fi

echo "-- start-up under Xvfb: launch to first window mapped, median of alternating pairs"
# startup LABEL [WRAPPER...]: both ratios, each from its own series of pairs.
startup() {
    local label=$1
    shift
    local bare empty
    # dbus-daemon complains on the error stream about limits it may not raise.
    bare=$("$@" "$BIN/bench/showtime" "$RUNS" -- "$WIN" "$BIN/bench/barewindow" \
        -- "$BIG" "$BIN/src/brivane" 2>"$tmp/err") || bare=
    empty=$("$@" "$BIN/bench/showtime" "$RUNS" -- "$WIN" "$BIN/bench/emptywindow" \
        -- "$BIG" "$BIN/src/brivane" 2>>"$tmp/err") || empty=
    if [ -z "$bare" ] || [ -z "$empty" ]; then
        echo "$label: not measured, showtime failed: $(cat "$tmp/err")"
        return
    fi
    echo "$label (wall ms, and processor ms used by then):"
    echo "  bare main window with a line edit      $(field a_ms "$bare")  cpu $(field a_cpu_ms "$bare")"
    echo "  brivane main window                    $(field b_ms "$bare")  cpu $(field b_cpu_ms "$bare")"
    echo "  START-UP RATIO brivane / bare main window (goal <= 1.30): $(field ratio "$bare")" \
        " processor time ratio: $(field cpu_ratio "$bare")"
    echo "  window without text                    $(field a_ms "$empty")  cpu $(field a_cpu_ms "$empty")"
    echo "  brivane main window                    $(field b_ms "$empty")  cpu $(field b_cpu_ms "$empty")"
    echo "  ratio brivane / window without text:   $(field ratio "$empty")" \
        " processor time ratio: $(field cpu_ratio "$empty")"
}
if command -v Xvfb >/dev/null; then
    tmp=$(mktemp -d)
    mkdir -m 700 "$tmp/runtime"
    if start_xvfb "$tmp"; then
        export XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=xcb
        # Only the session bus that dbus-run-session starts may serve.
        unset DBUS_SESSION_BUS_ADDRESS
        startup "no session bus"
        if command -v dbus-run-session >/dev/null; then
            startup "with a session bus" dbus-run-session --
        fi
        echo
        echo "-- where the time goes: median ms per phase, from launch to first paint"
        echo "   (bench/startphases; phases in main's order; cpu = all threads of the process)"
        wrap=()
        if command -v dbus-run-session >/dev/null; then
            echo "   with a session bus"
            wrap=(dbus-run-session --)
        fi
        if phases=$("${wrap[@]}" "$BIN/bench/startphases" "$RUNS" "$BIG" 2>"$tmp/err"); then
            sed 's/^/  /' <<<"$phases"
        else
            echo "  not measured: $(cat "$tmp/err")"
        fi
    else
        echo "start-up not measured: Xvfb did not start"
    fi
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    rm -rf "$tmp"
else
    echo "start-up not measured: Xvfb is not installed"
fi
} | tee "$OUT"
