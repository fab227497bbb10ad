#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test. GUI unit tests use Qt's
# offscreen platform; end-to-end tests start their own X server (Xvfb).
# Then the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer
# (preset "asan", build-asan/), and the word-list fuzzer: the committed corpus
# replayed and about a minute of fuzzing (preset "fuzz", build-fuzz/).
# SKIP_SANITIZERS=1 or SKIP_FUZZ=1 leave those steps out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DBRIVANE_BUILD_TESTS=ON
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --timeout 300

if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
    echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    cmake --preset asan >/dev/null
    cmake --build --preset asan
    ctest --preset asan --timeout 600
fi

if [ "${SKIP_FUZZ:-0}" != 1 ]; then
    echo "== word-list fuzzer"
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz
    fuzz/run.sh "${FUZZ_SECONDS:-60}"
fi
