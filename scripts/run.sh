#!/usr/bin/env bash
# Installs what is missing to build and run Brivane-8 (nothing when all is there),
# builds the program, kyvtool and the help into build/ (no test program), and starts
# Brivane-8 in run/, its working directory. When run/ holds no word list yet, one is
# made from Debian's French word list (package wfrench); run/doc/brivane.chm leads to
# the help just compiled. The compiler's output is kept in build/run-build.log and
# shown only when the build fails.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build
scripts/install-deps.sh

log=$BUILD_DIR/run-build.log
mkdir -p "$BUILD_DIR"
quiet() {
    "$@" >"$log" 2>&1 || {
        tail -n 40 "$log" >&2
        echo "La compilation a échoué : journal complet dans $log" >&2
        exit 1
    }
}
# Configured once; afterwards Ninja configures again by itself when a CMake file changed.
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    echo "Première compilation de Brivane-8 dans $BUILD_DIR/ (quelques minutes)…"
    quiet cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
# Only what running needs, even in a build folder the tests were built in before.
targets=(brivane kyvtool)
if grep -q '^build brivane_help:' "$BUILD_DIR/build.ninja"; then
    targets+=(brivane_help)
fi
quiet cmake --build "$BUILD_DIR" --target "${targets[@]}"

mkdir -p run
if [ ! -f run/kyv8.gli ]; then
    "$BUILD_DIR/tools/kyvtool" make /usr/share/dict/french run/kyv8.gli >"$log" 2>&1 || {
        cat "$log" >&2
        exit 1
    }
    echo "Liste d'essai run/kyv8.gli faite à partir de /usr/share/dict/french (Debian, wfrench)."
fi
# Mode → Aide opens doc/brivane.chm: the one compiled with the program.
if [ -f "$BUILD_DIR/doc/brivane.chm" ]; then
    mkdir -p run/doc
    ln -sf "../../$BUILD_DIR/doc/brivane.chm" run/doc/brivane.chm
fi
cd run
exec "../$BUILD_DIR/src/brivane" "$@"
