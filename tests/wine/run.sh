#!/usr/bin/env bash
# The Windows build under Wine, as a club would use it: the unit tests built for
# Windows, the real brivane.exe end to end, and the installer. One X server (Xvfb, with
# openbox: Wine's windows need a window manager for full screen and focus) and one Wine
# prefix for the whole run, as Wine's first start in a fresh prefix takes about 10 s.
# Usage: run.sh [BUILD_DIR [DIST_DIR]]  (default build-windows and dist)
# WINE_TESTS="unit quickcheck ..." to run only some of them.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../e2e/lib.sh"
source "$HERE/lib.sh"
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build-windows}" && pwd)
DIST=$(cd "${2:-$ROOT/dist}" && pwd)
# The project's version, which names the packages.
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")

start_x 1024x768
start_wm
start_wine

for t in ${WINE_TESTS:-unit zip nsis console quickcheck badlists judging help installer signing}; do
    source "$HERE/$t.sh"
done

summary
