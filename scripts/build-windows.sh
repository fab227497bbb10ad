#!/usr/bin/env bash
# Builds Brivane-8 for 64-bit Windows on Debian and writes the club packages:
#   dist/Brivane-8-<version>-windows-x64.zip   one folder Brivane-8/, unzip and run
#   dist/Brivane-8-<version>-setup.exe     installer (NSIS, in French)
# Build folder: build-windows/ (CMake preset "windows", tests included).
# Qt for Windows: see scripts/qt-mingw.sh (QT_MINGW_DIR, else ../shared/windows/,
# else built from Debian's sources once). The installer: NSIS 3.11, see scripts/nsis.sh
# (NSIS_DIR, else built once from its sources in ../shared/windows/; without them the
# zip is made and the installer refused). SKIP_INSTALL=1 leaves the packages alone.
# BRIVANE_SIGN_PFX (and its password, see scripts/sign-windows.sh) signs the programs,
# the uninstaller and the installer; without it they are not signed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ "${SKIP_INSTALL:-0}" != 1 ]; then
    scripts/install-deps.sh
    scripts/install-deps-windows.sh
fi
QT_MINGW_DIR=$(scripts/qt-mingw.sh)
export QT_MINGW_DIR
echo "== Qt for Windows: $QT_MINGW_DIR"

# WINDOWS_TESTS=OFF builds only what the packages hold (scripts/release.sh).
cmake --preset windows -DBRIVANE_BUILD_TESTS="${WINDOWS_TESTS:-ON}" >/dev/null
cmake --build --preset windows
# The version is project()'s, as CMake read it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
[ -n "$version" ] || { echo "build-windows.sh : version illisible dans build-windows/CMakeCache.txt" >&2; exit 1; }

# The package folder, as the club gets it.
stage=$root/build-windows/stage
rm -rf "$stage" && mkdir -p "$stage/Brivane-8/doc"
for exe in brivane kyvtool dawgkyv; do
    x86_64-w64-mingw32-strip -o "$stage/Brivane-8/$exe.exe" "$(find build-windows -maxdepth 2 -name "$exe.exe" | head -n1)"
done
cp build-windows/doc/brivane.chm "$stage/Brivane-8/doc/"
# Notepad reads UTF-8 reliably only with its byte-order mark; Windows' line ends.
# Its version is the project's, written in here.
{ printf '\xef\xbb\xbf'; sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' packaging/windows/LISEZMOI.txt; } \
    >"$stage/Brivane-8/LISEZMOI.txt"

# --- Signing, when a certificate is given ---------------------------------------------
# The programs here; the uninstaller and the installer by makensis, as it writes them
# (scripts/make-installer.sh).
if [ -n "${BRIVANE_SIGN_PFX:-}" ]; then
    scripts/sign-windows.sh "$stage"/Brivane-8/*.exe
else
    echo "== not signed (no BRIVANE_SIGN_PFX)"
fi
# --- end of signing -------------------------------------------------------------------

# Same bytes from the same sources: fixed dates in the archive.
stamp=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
find "$stage" -exec touch -h -d "@$stamp" {} +
# and the same modes whatever the umask; zip writes local times: UTC for everyone.
chmod -R u=rwX,go=rX "$stage"
export TZ=UTC

mkdir -p dist
zipfile=$root/dist/Brivane-8-$version-windows-x64.zip
rm -f "$zipfile"
(cd "$stage" && find Brivane-8 | LC_ALL=C sort | zip -q -X -9 "$zipfile" -@)

setup=$root/dist/Brivane-8-$version-setup.exe
rm -f "$setup"
NSIS_DIR=$(scripts/nsis.sh)
export NSIS_DIR
echo "== NSIS: $NSIS_DIR"
scripts/make-installer.sh "$version" "$stage" "$setup"

ls -l "$zipfile" "$setup"
