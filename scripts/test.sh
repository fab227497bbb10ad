#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test. GUI unit tests use Qt's
# offscreen platform; end-to-end tests start their own X server (Xvfb).
# Then the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer
# (preset "asan", build-asan/), and the word-list fuzzer: the committed corpus
# replayed and about a minute of fuzzing (preset "fuzz", build-fuzz/).
# Then the Windows build (scripts/build-windows.sh: build-windows/ and the packages in
# dist/) and its tests under Wine (tests/wine/run.sh): unit tests, brivane.exe end to
# end, the installer.
# Before Windows, the Debian package (scripts/build-deb.sh) is built, installed with
# apt-get, started from its menu entry and purged (tests/e2e/debian-package.sh).
# SKIP_DEB=1, SKIP_WINDOWS=1, SKIP_SANITIZERS=1 or SKIP_FUZZ=1 leave those steps out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh -DBRIVANE_BUILD_TESTS=ON -DBRIVANE_WERROR=ON
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --timeout 300

if [ "${SKIP_DEB:-0}" != 1 ]; then
    echo "== Debian package: build, lintian, install, start from the menu, purge"
    scripts/install-deps-deb.sh
    deb=$(SKIP_INSTALL=1 scripts/build-deb.sh)
    tests/e2e/debian-package.sh "$deb"
fi

if [ "${SKIP_WINDOWS:-0}" != 1 ]; then
    echo "== Windows: build, packages, tests under Wine"
    start=$SECONDS
    scripts/install-deps-windows.sh
    SKIP_INSTALL=1 scripts/build-windows.sh
    tests/wine/run.sh build-windows dist
    echo "== Windows part: $((SECONDS - start)) s"
fi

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
