#!/usr/bin/env bash
# Makes a release from a clean checkout of a commit, into dist/:
#   Brivane-8-<version>-setup.exe           Windows installer    (scripts/build-windows.sh)
#   Brivane-8-<version>-windows-x64.zip     Windows, no install  (scripts/build-windows.sh)
#   brivane-8_<version>_amd64.deb           Debian 12 package    (scripts/build-deb.sh)
#   Brivane-8-<version>-sources.tar.gz      the sources of the commit (git archive)
#   SHA256SUMS                              the SHA-256 of each of them
# Every date inside comes from the commit (SOURCE_DATE_EPOCH), so that the same commit
# gives the same bytes; scripts/check-reproducible.sh checks it. Qt for Windows: see
# scripts/qt-mingw.sh (QT_MINGW_DIR, or ../shared/windows/ beside the clone); NSIS 3.11
# likewise, scripts/nsis.sh (NSIS_DIR).
# SKIP_INSTALL=1 leaves the Debian packages of the build alone.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -n "$(git status --porcelain)" ]; then
    echo "release.sh : la copie de travail n'est pas propre (fichiers modifiés ou non suivis) ;" >&2
    echo "une version se fait depuis un commit, par exemple dans un clone tout neuf." >&2
    git status --short >&2
    exit 1
fi
commit=$(git rev-parse HEAD)
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
version=$(sed -n '1s/^brivane-8 (\([^)]*\)).*/\1/p' debian/changelog)
[ -n "$version" ] || { echo "release.sh : version illisible dans debian/changelog" >&2; exit 1; }
echo "== Brivane-8 $version, commit $commit ($(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC'))"

if [ "${SKIP_INSTALL:-0}" != 1 ]; then
    scripts/install-deps.sh
    scripts/install-deps-windows.sh
    scripts/install-deps-deb.sh
fi

rm -rf dist
mkdir dist
echo "== Windows"
SKIP_INSTALL=1 WINDOWS_TESTS=OFF scripts/build-windows.sh
echo "== Debian"
deb=$(SKIP_INSTALL=1 scripts/build-deb.sh)
cp "$deb" dist/
echo "== sources"
git archive --format=tar.gz --prefix="Brivane-8-$version/" -o "dist/Brivane-8-$version-sources.tar.gz" "$commit"

(cd dist && LC_ALL=C ls | grep -vx SHA256SUMS | xargs sha256sum >SHA256SUMS)
echo "== dist/"
(cd dist && ls -l && cat SHA256SUMS)
