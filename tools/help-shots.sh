#!/usr/bin/env bash
# Every page of the compiled help as a browser engine draws it: brivane.chm extracted
# with Debian's CHM library (extract_chmLib, libchm-bin), each page rendered by headless
# Chromium at 1024x768 into OUTDIR/PAGE.png, to be looked at. Wine has no HTML engine
# for hh.exe, so no other test shows a page. By hand, after scripts/build.sh.
# Usage: tools/help-shots.sh [CHM [OUTDIR]]   (build/doc/brivane.chm, build/help-shots)
set -euo pipefail
cd "$(dirname "$0")/.."
chm=${1:-build/doc/brivane.chm}
out=${2:-build/help-shots}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
extract_chmLib "$chm" "$work/chm" >/dev/null
mkdir -p "$out"
out=$(cd "$out" && pwd)
for page in "$work"/chm/*.html; do
    name=$(basename "$page" .html)
    # A fresh profile each time: nothing from a previous run or from the user's own.
    rm -rf "$work/profile"
    chromium --headless --no-sandbox --disable-gpu --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --user-data-dir="$work/profile" --hide-scrollbars --window-size=1024,768 \
        --screenshot="$out/$name.png" "file://$page" >/dev/null 2>&1
    [ -s "$out/$name.png" ] || { echo "no screenshot of $name.html" >&2; exit 1; }
    echo "$out/$name.png"
done
