#!/usr/bin/env bash
# Builds the Windows installer with NSIS 3.11 (scripts/nsis.sh) from a staged
# Brivane-8/ folder: the one place that knows how makensis is called
# (scripts/build-windows.sh for dist/, and the Wine tests, which add their own -D options).
#   make-installer.sh VERSION STAGE OUTFILE [-DNAME[=VALUE]...]
# STAGE holds Brivane-8/ as the zip has it. With BRIVANE_SIGN_PFX (see
# scripts/sign-windows.sh) makensis signs the uninstaller and the installer as it
# writes them. MAKENSIS_VERBOSITY (2 by default) is makensis' -V.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 3 ]; then
    echo "usage : make-installer.sh VERSION DOSSIER_PRÉPARÉ INSTALLATEUR.exe [-DNOM[=VALEUR]...]" >&2
    exit 2
fi
version=$1 stage=$(realpath "$2") outfile=$(realpath -m "$3")
shift 3
# NSIS 3.11 and never Debian's 3.08 (scripts/nsis.sh says why, and where it comes from).
nsis=$("$root/scripts/nsis.sh")
sign=()
[ -z "${BRIVANE_SIGN_PFX:-}" ] || sign=(-DSIGN="$root/scripts/sign-windows.sh")
exec "$nsis/bin/makensis" -V"${MAKENSIS_VERBOSITY:-2}" -INPUTCHARSET UTF8 "${sign[@]}" -DVERSION="$version" \
    -DSTAGE="$stage" -DOUTFILE="$outfile" -DICON="$root/src/icons/brivane.ico" "$@" \
    "$root/packaging/windows/brivane-8.nsi"
