#!/usr/bin/env bash
# Builds NSIS 3.11 from its source archive (scripts/nsis.sh calls it), so that every
# installer, the one shipped and the ones the tests make, comes from the same makensis.
# Usage: build-nsis.sh ARCHIVE PREFIX
#
# Why not Debian's nsis: Debian 12 has 3.08, and 3.11 is the first release where an
# installer run as SYSTEM (as deployment tools run it) makes its plugins folder with
# rights no ordinary account can race (CVE-2025-43715).
#
# What it makes, in PREFIX: bin/makensis (for this machine), Stubs/ and Plugins/ for
# 32-bit (x86-unicode, x86-ansi) and 64-bit (amd64-unicode) Windows, Include/ and
# Contrib/ (the Modern UI's pages). Built with NSIS_CONFIG_CONST_DATA_PATH=no:
# makensis takes its data from the folder above its own, whatever PREFIX is, and reads
# no /etc/nsisconf.nsh; the prefix can be moved. About ten minutes on two cores for the
# 32-bit part, and as much again for the 64-bit stubs and plugins.
set -euo pipefail
archive=$(realpath "${1:?usage: build-nsis.sh ARCHIVE PREFIX}")
PREFIX=$(realpath -m "${2:?usage: build-nsis.sh ARCHIVE PREFIX}")
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/apt.sh"
apt_install scons gcc g++ zlib1g-dev \
    gcc-mingw-w64-i686-win32 g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 \
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
tar -xf "$archive" -C "$WORK"
src=$(find "$WORK" -mindepth 2 -maxdepth 2 -name SConstruct -printf '%h\n' | head -n1)
[ -n "$src" ] || { echo "build-nsis.sh : « $archive » ne contient pas les sources de NSIS (pas de SConstruct)" >&2; exit 1; }
# The version comes from the sources' own history, not from the archive's name.
version=$(sed -n 's/^\\H{v\([0-9.]*\)}.*/\1/p' "$src/Docs/src/history.but" | head -n1)
if [ "$version" != 3.11 ]; then
    echo "build-nsis.sh : « $archive » contient NSIS ${version:-(version illisible)}, pas NSIS 3.11" >&2
    exit 1
fi

# The compilers by their full names, whatever Debian's alternatives point at: the
# i686 ones with Windows threads; the x86_64 ones that the program's own build installs,
# with posix threads, linking statically, or a plugin in C++ would need
# libwinpthread-1.dll beside it (the check below sees that none needs a DLL of its own).
# The rest (ar, windres...) is binutils', found under the same prefixes.
shims=$WORK/bin
mkdir -p "$shims"
for compiler in i686-w64-mingw32-gcc-win32 i686-w64-mingw32-g++-win32 \
    x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-g++-posix; do
    [ -x "/usr/bin/$compiler" ] || { echo "build-nsis.sh : compilateur $compiler introuvable" >&2; exit 1; }
done
ln -s /usr/bin/i686-w64-mingw32-gcc-win32 "$shims/i686-w64-mingw32-gcc"
ln -s /usr/bin/i686-w64-mingw32-g++-win32 "$shims/i686-w64-mingw32-g++"
ln -s /usr/bin/x86_64-w64-mingw32-gcc-posix "$shims/x86_64-w64-mingw32-gcc"
# scons links with g++.
printf '#!/bin/sh\nexec /usr/bin/x86_64-w64-mingw32-g++-posix -static "$@"\n' >"$shims/x86_64-w64-mingw32-g++"
chmod +x "$shims/x86_64-w64-mingw32-g++"

# The same bytes from the same sources: the PE headers' dates are the sources' own.
epoch=$(stat -c %Y "$src/Docs/src/history.but")
common=(PATH="$shims:/usr/bin:/bin" SKIPDOC=all SKIPTESTS=all NSIS_CONFIG_CONST_DATA_PATH=no
    VERSION=3.11 VER_MAJOR=3 VER_MINOR=11 VER_REVISION=0 VER_BUILD=0 SOURCE_DATE_EPOCH="$epoch"
    PREFIX="$PREFIX.tmp")
rm -rf "$PREFIX.tmp"
jobs=$(nproc)
[ "$jobs" -le 2 ] || jobs=2

echo "== NSIS 3.11: makensis and the 32-bit stubs and plugins" >&2
cp -a "$src" "$WORK/x86"
(cd "$WORK/x86" && scons -j"$jobs" -Q "${common[@]}" XGCC_W32_PREFIX=i686-w64-mingw32- \
    SKIPUTILS='NSIS Menu,MakeLangId,Makensisw,zip2exe' \
    install-compiler install-stubs install-plugins install-includes install-contrib) >&2

# The 64-bit ones are a second build of the same sources (scons builds one
# architecture at a time): only what the installer carries, stubs and plugins.
echo "== NSIS 3.11: the 64-bit stubs and plugins" >&2
mv "$src" "$WORK/amd64"
(cd "$WORK/amd64" && scons -j"$jobs" -Q "${common[@]}" XGCC_W32_PREFIX=x86_64-w64-mingw32- \
    TARGET_ARCH=amd64 SKIPUTILS=all install-stubs install-plugins) >&2

# makensis finds its data one folder above its own.
mkdir -p "$PREFIX.tmp/bin"
mv "$PREFIX.tmp/makensis" "$PREFIX.tmp/bin/makensis"
[ "$("$PREFIX.tmp/bin/makensis" -VERSION)" = v3.11 ] || { echo "build-nsis.sh : makensis ne dit pas v3.11" >&2; exit 1; }
for target in x86-unicode amd64-unicode; do
    [ -f "$PREFIX.tmp/Stubs/lzma_solid-$target" ] && [ -f "$PREFIX.tmp/Plugins/$target/System.dll" ] ||
        { echo "build-nsis.sh : les stubs ou les plugins $target manquent" >&2; exit 1; }
done
# Plugins are loaded on a bare Windows: nothing but Windows' own DLLs.
for dll in "$PREFIX.tmp"/Plugins/*/*.dll; do
    if x86_64-w64-mingw32-objdump -p "$dll" | grep -iE 'DLL Name: *(lib|mingw)' >&2; then
        echo "build-nsis.sh : $dll demande une DLL que Windows n'a pas" >&2
        exit 1
    fi
done

# Only a finished prefix takes the final name, so an interrupted build is started again.
rm -rf "$PREFIX" && mv "$PREFIX.tmp" "$PREFIX"
echo "NSIS 3.11 in $PREFIX" >&2
