#!/usr/bin/env bash
# Installs, from Debian's packages, what Brivane-8 needs; only what is missing, so that
# the package manager is not touched at all when everything is there.
#   scripts/install-deps.sh           to build the program, its help and kyvtool, and to
#                                     run it (scripts/run.sh): compilers, Qt, libdeflate,
#                                     the help compiler, Debian's French word list, the
#                                     help viewer and the fonts the windows are drawn with
#   scripts/install-deps.sh --tests   and what the tests need on top (scripts/test.sh):
#                                     zlib, an X server and its tools, the screen-reader
#                                     bus, OCR in French, clang with its fuzzer and
#                                     sanitizers, the benchmark libraries
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/apt.sh

packages=(
    build-essential cmake ninja-build
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev libdeflate-dev
    fp-utils python3
    wfrench xchm
    fonts-liberation2 fonts-urw-base35 fonts-comic-neue
)
case ${1:-} in
    "") ;;
    --tests)
        packages+=(
            pkg-config zlib1g-dev libchm-bin desktop-file-utils man-db
            xvfb xauth xdotool imagemagick librsvg2-bin openbox x11-utils xclip
            at-spi2-core dbus-daemon dbus-bin python3-pyatspi tesseract-ocr tesseract-ocr-fra faketime
            clang libclang-rt-14-dev llvm
            libbenchmark-dev libabsl-dev libxcb1-dev
        )
        ;;
    *)
        echo "usage : scripts/install-deps.sh [--tests]" >&2
        exit 2
        ;;
esac
apt_install "${packages[@]}"
