#!/usr/bin/env bash
# Renders the hicolor PNG icons in data/icons/ from data/kelmora.svg. Run it
# after changing the SVG and commit the PNGs; the build only copies them.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing: apt-get install librsvg2-bin" >&2; exit 1; }
for size in 48 128 256; do
  rsvg-convert -w "$size" -h "$size" "$here/data/kelmora.svg" -o "$here/data/icons/kelmora-$size.png"
done
