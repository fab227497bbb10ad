#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test. GUI unit tests use Qt's
# offscreen platform; end-to-end tests start their own X server (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DBRIVANE_BUILD_TESTS=ON
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --timeout 300
