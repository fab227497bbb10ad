#!/usr/bin/env bash
# Replays the committed corpus (seeds and one file per past finding), then fuzzes the
# word-list loader for SECONDS (default 60). Needs the "fuzz" preset built:
#   cmake --preset fuzz && cmake --build --preset fuzz
# A finding is written to build-fuzz/artifacts/ and makes this script fail; keep a
# copy of it in fuzz/regressions/ once fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-60}
FUZZER=build-fuzz/fuzz/fuzz_dico
[ -x "$FUZZER" ] || { echo "$FUZZER is not built (preset fuzz)" >&2; exit 1; }
mkdir -p build-fuzz/artifacts
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "== replay of fuzz/corpus and fuzz/regressions"
"$FUZZER" -runs=0 -artifact_prefix=build-fuzz/artifacts/ fuzz/corpus fuzz/regressions

echo "== fuzzing for ${SECONDS_TO_RUN} s"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
"$FUZZER" -max_total_time="$SECONDS_TO_RUN" -timeout=10 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/artifacts/ "$work" fuzz/corpus fuzz/regressions \
    >"$work.log" 2>&1 || status=$?
grep -vE '^#[0-9]+ +(NEW|REDUCE|pulse)' "$work.log" | tail -n 40
rm -f "$work.log"
[ "$status" -eq 0 ] || { echo "fuzzing found a failure (status $status)" >&2; exit 1; }
echo "fuzzing: no failure"
