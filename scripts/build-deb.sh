#!/usr/bin/env bash
# Builds the Debian package (debian/, debhelper) with `dpkg-buildpackage -b` and prints
# its path: build-deb/brivane-8_<version>_<arch>.deb (BUILD_DEB_DIR to change the folder).
# dpkg-buildpackage works in the source tree and writes beside it, so the sources the
# checkout holds (committed or not, without what .gitignore leaves out) are copied to
# build-deb/brivane-8/ first. Dates come from the last commit (SOURCE_DATE_EPOCH).
# SKIP_INSTALL=1 leaves the Debian packages of the build alone.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${BUILD_DEB_DIR:-$root/build-deb}

if [ "${SKIP_INSTALL:-0}" != 1 ]; then
    scripts/install-deps.sh
    scripts/install-deps-deb.sh
fi
rm -rf "$out" && mkdir -p "$out/brivane-8"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
    export SOURCE_DATE_EPOCH
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do
            # A file deleted but not yet committed is not part of the sources.
            if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi
        done |
        tar --null -T - -cf - | tar -xf - -C "$out/brivane-8"
else
    # An unpacked source archive: everything but what builds leave behind. Without a
    # commit, dpkg takes the dates from debian/changelog.
    tar --exclude='./build*' --exclude=./dist --exclude=./run -cf - . |
        tar -xf - -C "$out/brivane-8"
fi

(cd "$out/brivane-8" && dpkg-buildpackage -b -us -uc >"$out/build.log" 2>&1) || {
    tail -n 60 "$out/build.log" >&2
    echo "dpkg-buildpackage a échoué : journal complet dans $out/build.log" >&2
    exit 1
}
version=$(cd "$out/brivane-8" && dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
echo "$out/brivane-8_${version}_${arch}.deb"
