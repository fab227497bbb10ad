#!/usr/bin/env bash
# Installs what is needed, builds, and starts Brivane-8 in run/, its working
# directory. When run/ holds no word list yet, one is made from Debian's French
# word list (package wfrench); run/doc/brivane.chm leads to the help just compiled.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
mkdir -p run
if [ ! -f run/kyv8.gli ]; then
    build/tools/kyvtool make /usr/share/dict/french run/kyv8.gli
fi
# Mode → Aide opens doc/brivane.chm: the one compiled with the program.
if [ -f build/doc/brivane.chm ]; then
    mkdir -p run/doc
    ln -sf ../../build/doc/brivane.chm run/doc/brivane.chm
fi
cd run
exec ../build/src/brivane "$@"
