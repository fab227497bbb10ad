#!/usr/bin/env bash
# Installs what is needed, builds, and starts Brivane-8 in run/, its working
# directory. When run/ holds no word list yet, one is made from Debian's French
# word list (package wfrench).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
mkdir -p run
if [ ! -f run/kyv8.gli ]; then
    build/tools/kyvtool make /usr/share/dict/french run/kyv8.gli
fi
cd run
exec ../build/src/brivane "$@"
