#!/usr/bin/env bash
# Installs, from Debian's packages, what the Debian package of Brivane-8 needs on top of
# scripts/install-deps.sh: debhelper to build it, lintian and appstream to check it, and
# diffoscope to show where two builds differ (scripts/check-reproducible.sh). Only what
# is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/apt.sh
apt_install debhelper dpkg-dev lintian appstream man-db diffoscope-minimal git
