#!/usr/bin/env bash
# Regenerates the program's pictures from scratch. The output is byte-for-byte
# stable, so rerunning it shows up in git only when the drawing changed.
# Needs: imagemagick (the real /usr/bin/convert) and fonts-dejavu-core.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [[ ! -x /usr/bin/convert ]]; then
    echo "make-art: /usr/bin/convert missing (apt-get install imagemagick)" >&2
    exit 1
fi
for font in DejaVuSans.ttf DejaVuSans-Bold.ttf; do
    if [[ ! -f /usr/share/fonts/truetype/dejavu/$font ]]; then
        echo "make-art: $font missing (apt-get install fonts-dejavu-core)" >&2
        exit 1
    fi
done

# A fixed locale keeps ImageMagick's number parsing in draw strings stable.
export LC_ALL=C
python3 "$here/make_art.py"
