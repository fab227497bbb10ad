#!/usr/bin/env bash
# Installs, from Debian's packages, everything needed to build, run and test Brivane-8,
# and to fuzz (clang, its libFuzzer and sanitizer runtimes) and benchmark it.
set -euo pipefail
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
    build-essential cmake ninja-build pkg-config \
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev \
    zlib1g-dev libdeflate-dev \
    wfrench xchm fp-utils libchm-bin desktop-file-utils \
    fonts-liberation2 fonts-urw-base35 fonts-comic-neue \
    xvfb xauth xdotool imagemagick openbox x11-utils python3 \
    at-spi2-core dbus-daemon dbus-bin python3-pyatspi xclip tesseract-ocr tesseract-ocr-fra \
    clang libclang-rt-14-dev llvm \
    libbenchmark-dev libabsl-dev libxcb1-dev \
    >/dev/null
