#!/usr/bin/env bash
# Signs Windows programs in place (Authenticode, SHA-256) with Debian's osslsigncode:
#   BRIVANE_SIGN_PFX=/safe/place/club.pfx BRIVANE_SIGN_PASSWORD_FILE=/safe/place/club.pass \
#       scripts/sign-windows.sh FILE.exe...
# The certificate and its password stay outside the repository: the PFX file named by
# BRIVANE_SIGN_PFX, its password read from the file BRIVANE_SIGN_PASSWORD_FILE or, failing
# that, from the variable BRIVANE_SIGN_PASSWORD (never put on a command line, where
# every account on the machine could read it). BRIVANE_SIGN_TIMESTAMP=URL adds a
# time stamp from that server, so that signatures outlive the certificate.
# scripts/build-windows.sh calls it for the programs, the uninstaller and the installer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

pfx=${BRIVANE_SIGN_PFX:?BRIVANE_SIGN_PFX must name the certificate (PFX file)}
[ -f "$pfx" ] || { echo "sign-windows: no certificate $pfx" >&2; exit 1; }
pfx=$(cd "$(dirname "$pfx")" && pwd)/$(basename "$pfx")
case $pfx in
"$root"/*)
    echo "sign-windows: the certificate must be kept outside the repository ($pfx)" >&2
    exit 1
    ;;
esac

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passfile=${BRIVANE_SIGN_PASSWORD_FILE:-}
if [ -z "$passfile" ]; then
    [ -n "${BRIVANE_SIGN_PASSWORD+set}" ] ||
        { echo "sign-windows: BRIVANE_SIGN_PASSWORD_FILE or BRIVANE_SIGN_PASSWORD must give the password" >&2; exit 1; }
    passfile=$tmp/pass
    (umask 077 && printf '%s' "$BRIVANE_SIGN_PASSWORD" >"$passfile")
fi

timestamp=()
[ -z "${BRIVANE_SIGN_TIMESTAMP:-}" ] || timestamp=(-ts "$BRIVANE_SIGN_TIMESTAMP")

for file in "$@"; do
    rm -f "$tmp/signed.exe"
    osslsigncode sign -pkcs12 "$pfx" -readpass "$passfile" -h sha256 \
        -n "Brivane-8" "${timestamp[@]}" -in "$file" -out "$tmp/signed.exe" >"$tmp/log" 2>&1 ||
        { cat "$tmp/log" >&2; echo "sign-windows: $file not signed" >&2; exit 1; }
    cat "$tmp/signed.exe" >"$file"
    echo "signed: $file"
done
