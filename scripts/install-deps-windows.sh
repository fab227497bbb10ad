#!/usr/bin/env bash
# Installs, from Debian's packages, what the Windows build, its packages and its tests
# under Wine need on top of scripts/install-deps.sh: the mingw-w64 cross compiler (posix
# threads, like the Qt for Windows it links), zlib for Windows (tests), NSIS, zip,
# osslsigncode (signing), and Wine. The programs are 64-bit, but the installer is 32-bit
# (so that a 32-bit Windows can start it and refuse): Wine runs it with its i386 part.
set -euo pipefail
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
    $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
fi
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    libz-mingw-w64-dev \
    nsis zip unzip xz-utils \
    osslsigncode openssl \
    wine wine64 wine32:i386 \
    >/dev/null
