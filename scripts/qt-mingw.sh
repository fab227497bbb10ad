#!/usr/bin/env bash
# Prints the folder of a static Qt 6.4.2 for 64-bit Windows (mingw-w64), making it
# first if needed. In order:
#   1. QT_MINGW_DIR, when set;
#   2. the prebuilt archive in ../shared/windows/ beside the clone (QT_MINGW_ARCHIVE to
#      name another), unpacked once into the cache folder;
#   3. built from Debian's sources by scripts/build-qt6-mingw.sh into the cache folder
#      (about an hour on two cores), reused afterwards.
# Cache folder: BRIVANE_CACHE, else ${XDG_CACHE_HOME:-~/.cache}/brivane-8.
# Progress goes to stderr; only the folder goes to stdout.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

usable() { [ -f "$1/lib/cmake/Qt6/qt.toolchain.cmake" ]; }

if [ -n "${QT_MINGW_DIR:-}" ]; then
    if ! usable "$QT_MINGW_DIR"; then
        echo "QT_MINGW_DIR=$QT_MINGW_DIR n'est pas un Qt pour Windows (lib/cmake/Qt6/qt.toolchain.cmake manque)" >&2
        exit 1
    fi
    echo "$QT_MINGW_DIR"
    exit 0
fi

cache=${BRIVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brivane-8}
archive=${QT_MINGW_ARCHIVE:-$here/../shared/windows/qt6.4.2-mingw-w64-x86_64-static.tar.xz}
mkdir -p "$cache"

if [ -f "$archive" ]; then
    dest=$cache/qt6-mingw-archive
    # The archive's size and date identify it: a new archive is unpacked again.
    stamp="$(stat -c '%s %Y' "$archive") $(basename "$archive")"
    if ! usable "$dest/qt6-mingw" || [ "$(cat "$dest/.stamp" 2>/dev/null)" != "$stamp" ]; then
        echo "== unpacking $archive into $dest" >&2
        rm -rf "$dest.tmp" && mkdir -p "$dest.tmp"
        tar -xJf "$archive" -C "$dest.tmp"
        usable "$dest.tmp/qt6-mingw" || { echo "the archive holds no qt6-mingw/ folder" >&2; exit 1; }
        echo "$stamp" > "$dest.tmp/.stamp"
        rm -rf "$dest" && mv "$dest.tmp" "$dest"
    fi
    echo "$dest/qt6-mingw"
    exit 0
fi

dest=$cache/qt6-mingw-source
if ! usable "$dest"; then
    echo "== no Qt for Windows given: building it from Debian's sources into $dest (about an hour)" >&2
    rm -rf "$dest"
    "$here/scripts/build-qt6-mingw.sh" "$dest" >&2
fi
echo "$dest"
