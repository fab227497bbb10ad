#!/usr/bin/env bash
# Checks that a commit's release is reproducible: scripts/release.sh runs twice on fresh
# clones of the commit, one after the other, in two folders of different depth and
# with different umasks; every file of the two dist/ folders must be byte-identical.
# Where two differ, diffoscope says how (a report beside the builds).
#   scripts/check-reproducible.sh [COMMIT]      HEAD by default
# WORK names the folder of the two builds (default: a temporary one, removed when
# everything matched). Qt for Windows: QT_MINGW_DIR, else found from this checkout
# (scripts/qt-mingw.sh), since the clones have no ../shared beside them; NSIS 3.11
# likewise (NSIS_DIR, scripts/nsis.sh).
# Exit status: 0 when every file matched, 1 when one differs.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")

if [ "${SKIP_INSTALL:-0}" != 1 ]; then
    scripts/install-deps.sh
    scripts/install-deps-windows.sh
    scripts/install-deps-deb.sh
fi
QT_MINGW_DIR=${QT_MINGW_DIR:-$(scripts/qt-mingw.sh)}
export QT_MINGW_DIR
NSIS_DIR=${NSIS_DIR:-$(scripts/nsis.sh)}
export NSIS_DIR

keep=1
if [ -z "${WORK:-}" ]; then
    WORK=$(mktemp -d)
    keep=0
fi
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
dirs=("$WORK/a/Brivane-8" "$WORK/second-build/sources/Brivane-8")
masks=(022 002)

for i in 0 1; do
    dir=${dirs[$i]}
    rm -rf "$dir" && mkdir -p "$(dirname "$dir")"
    git clone -q --no-local --no-checkout "$src" "$dir"
    git -C "$dir" checkout -q --detach "$commit"
    echo "== build $((i + 1)): $dir (umask ${masks[$i]}), $(date -u '+%H:%M:%S UTC')"
    (umask "${masks[$i]}" && cd "$dir" && SKIP_INSTALL=1 scripts/release.sh) >"$WORK/release-$((i + 1)).log" 2>&1 || {
        tail -n 40 "$WORK/release-$((i + 1)).log" >&2
        echo "check-reproducible.sh : la construction $((i + 1)) a échoué (journal : $WORK/release-$((i + 1)).log)" >&2
        exit 1
    }
done

one=${dirs[0]}/dist
two=${dirs[1]}/dist
status=0
for name in $( (ls "$one"; ls "$two") | LC_ALL=C sort -u); do
    if [ ! -f "$one/$name" ] || [ ! -f "$two/$name" ]; then
        echo "ABSENT    $name (dans une seule des deux constructions)"
        status=1
    elif cmp -s "$one/$name" "$two/$name"; then
        echo "IDENTIQUE $name  $(sha256sum <"$one/$name" | cut -d' ' -f1)"
    else
        report=$WORK/diffoscope-$name.txt
        echo "DIFFÉRENT $name  (diffoscope : $report)"
        diffoscope --text "$report" --max-report-size 2000000 "$one/$name" "$two/$name" >/dev/null 2>&1 || true
        status=1
    fi
done
if [ "$status" = 0 ] && [ "$keep" = 0 ]; then
    rm -rf "$WORK"
fi
exit "$status"
