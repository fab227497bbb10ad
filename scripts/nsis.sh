#!/usr/bin/env bash
# Prints the folder of the NSIS 3.11 that makes every installer (its makensis is
# bin/makensis), building it first if needed. In order:
#   1. NSIS_DIR, when set (it must hold NSIS 3.11);
#   2. built by scripts/build-nsis.sh from the source archive in ../shared/windows/
#      beside the clone (NSIS_ARCHIVE to name another), once, into the cache folder
#      nsis-3.11/; a new archive, or a new build script, builds it again;
#   3. without the archive, what the cache folder holds from an earlier build.
# Without any of them, no installer: Debian's nsis is 3.08, whose installers run as
# SYSTEM can be raced for their plugins folder; a French message says what is missing.
# Cache folder: BRIVANE_CACHE, else ${XDG_CACHE_HOME:-~/.cache}/brivane-8.
# Progress goes to stderr; only the folder goes to stdout.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

# usable DIR: DIR holds a makensis that says it is 3.11, with its stubs beside it.
usable() {
    [ -x "$1/bin/makensis" ] && [ -d "$1/Stubs" ] && [ -f "$1/Include/MUI2.nsh" ] &&
        [ "$("$1/bin/makensis" -VERSION 2>/dev/null)" = v3.11 ]
}

if [ -n "${NSIS_DIR:-}" ]; then
    if ! usable "$NSIS_DIR"; then
        echo "NSIS_DIR=$NSIS_DIR ne contient pas NSIS 3.11 (bin/makensis -VERSION doit dire v3.11, avec Stubs/ et Include/ à côté de bin/)" >&2
        exit 1
    fi
    echo "$NSIS_DIR"
    exit 0
fi

cache=${BRIVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brivane-8}
dest=$cache/nsis-3.11
archive=${NSIS_ARCHIVE:-$here/../shared/windows/nsis-3.11-src.tar.xz}
if [ ! -f "$archive" ] && [ -z "${NSIS_ARCHIVE:-}" ] && usable "$dest"; then
    # A clone without ../shared beside it, on a machine where it was built already.
    echo "$dest"
    exit 0
fi
if [ ! -f "$archive" ]; then
    cat >&2 <<EOF
Pas de NSIS 3.11 : l'installateur Windows n'est pas construit.
Il faut les sources de NSIS 3.11, attendues dans $(realpath -m "$archive").
Donnez-les par NSIS_ARCHIVE=/chemin/vers/nsis-3.11-src.tar.bz2 (sur
https://sourceforge.net/projects/nsis/files/NSIS%203/3.11/), ou un NSIS 3.11 déjà
construit par NSIS_DIR=/chemin (bin/makensis, Stubs/, Plugins/, Include/).
Le NSIS de Debian (3.08) ne sert pas : un installateur qu'il fait, lancé par le compte
SYSTEM, laisse un compte ordinaire devancer la création de son dossier de plugins.
EOF
    exit 1
fi

# The archive's and the build script's contents identify the build: a new archive, or
# a build made differently, is built again.
stamp="$(sha256sum <"$archive" | cut -d' ' -f1) $(sha256sum <"$here/scripts/build-nsis.sh" | cut -d' ' -f1)"
mkdir -p "$cache"
# One build at a time: another checkout may be asking for the same folder.
exec 9>"$cache/nsis-3.11.lock"
flock 9
if ! usable "$dest" || [ "$(cat "$dest/.stamp" 2>/dev/null)" != "$stamp" ]; then
    echo "== building NSIS 3.11 from $archive into $dest (about twenty minutes)" >&2
    "$here/scripts/build-nsis.sh" "$archive" "$dest" >&2
    echo "$stamp" >"$dest/.stamp"
fi
echo "$dest"
