#!/usr/bin/env bash
# Renders the icon quarvex.svg (drawn by make_artwork) in the sizes of the
# hicolor icon theme: icons/quarvex-N.png, committed. Needs rsvg-convert
# (Debian librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p icons
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" quarvex.svg --output "icons/quarvex-$size.png"
done
