#!/usr/bin/env bash
# Builds the static Qt for 64-bit Windows that the Windows build links, from Debian's
# own sources, when no prebuilt one is at hand (scripts/qt-mingw.sh calls it).
# Usage: build-qt6-mingw.sh PREFIX
#
# What it makes: Qt 6.4.2 (Debian's qt6-base, the same version as the host tools moc, rcc
# and uic from qt6-base-dev, which must match) cross-compiled with mingw-w64's g++ 12,
# posix threads, static; modules Core, Gui, Widgets and Test; platform plugins windows,
# offscreen and minimal; image plugins gif, ico and jpeg; and libdeflate (Debian's
# source too) as a static library in the same prefix. About an hour on two cores.
set -euo pipefail
PREFIX=${1:?usage: build-qt6-mingw.sh PREFIX}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/apt.sh"

# Source packages need a deb-src line for the release this machine runs.
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$codename" | $APT_SUDO tee /etc/apt/sources.list.d/brivane-deb-src.sources >/dev/null
    apt_get update -qq
fi
apt_install dpkg-dev cmake ninja-build make \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    qt6-base-dev qt6-base-dev-tools

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
apt-get source -qq qt6-base libdeflate >/dev/null
QT=$(ls -d "$WORK"/qt6-base-6.4.2*/ | head -n1)
[ -d "$QT" ] || { echo "Debian's qt6-base source is not 6.4.2: the host tools would not match" >&2; exit 1; }

# Debian strips the Wintab header (its licence), hence no tablet support; and the Windows
# platform plugin of 6.4.2 does not build without OpenGL unless this test asks for it.
sed -i '/^static inline bool isSoftwareGl()$/,/^}$/ s/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
    "$QT/src/plugins/platforms/windows/qwindowswindow.cpp"

# The same compilers and search rules as the program's own build.
cmake -S "$QT" -B "$WORK/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" -DQT_HOST_PATH=/usr \
    -DQt6HostInfo_DIR=/usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo \
    -DCMAKE_INSTALL_PREFIX="$PREFIX.tmp" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_printsupport=OFF -DFEATURE_opengl=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_tabletevent=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_gif=ON -DFEATURE_ico=ON
cmake --build "$WORK/build" --parallel "$(nproc)"
rm -rf "$PREFIX.tmp"
cmake --install "$WORK/build"
rm -rf "$PREFIX.tmp/doc"

# libdeflate, static, into the same prefix (the program's CMake finds it there).
D=$(ls -d "$WORK"/libdeflate-*/ | head -n1)
make -C "$D" CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar libdeflatestatic.lib
cp "$D/libdeflate.h" "$PREFIX.tmp/include/"
cp "$D/libdeflatestatic.lib" "$PREFIX.tmp/lib/libdeflate.a"

# Only a finished prefix takes the final name, so an interrupted build is started again.
rm -rf "$PREFIX" && mv "$PREFIX.tmp" "$PREFIX"
echo "Qt for Windows in $PREFIX"
