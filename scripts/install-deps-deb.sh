#!/usr/bin/env bash
# Installs, from Debian's packages, what the Debian package of Brivane-8 needs on top of
# scripts/install-deps.sh: debhelper to build it, lintian and appstream to check it, and
# diffoscope to show where two builds differ (scripts/check-reproducible.sh).
set -euo pipefail
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get install -y -qq --no-install-recommends \
    debhelper dpkg-dev lintian appstream man-db diffoscope-minimal git \
    >/dev/null
