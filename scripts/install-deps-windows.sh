#!/usr/bin/env bash
# Installs, from Debian's packages, what the Windows build, its packages and its tests
# under Wine need on top of scripts/install-deps.sh: the mingw-w64 cross compiler (posix
# threads, like the Qt for Windows it links), zlib for Windows (tests), what builds NSIS
# 3.11 (scripts/build-nsis.sh: scons, the 32-bit mingw-w64 compilers, zlib), zip,
# osslsigncode and openssl (signing, and its test), and Wine (64-bit only: the programs
# are 64-bit; the installer, 32-bit, is tested under Wine built as a 64-bit program)
# with its copies of Windows' fonts. Not Debian's nsis: its 3.08 makes no installer here.
# Only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/apt.sh
apt_install \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    libz-mingw-w64-dev \
    scons g++ zlib1g-dev gcc-mingw-w64-i686-win32 g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 \
    zip unzip xz-utils osslsigncode openssl \
    wine wine64 fonts-wine
