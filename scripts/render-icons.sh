#!/usr/bin/env bash
# Renders the studio's icon from its SVG into the PNG sizes desktops look
# for (packaging/icons/hicolor/NxN/apps/). The PNGs are kept in the
# repository so that a build needs no SVG renderer; run this after changing
# the SVG. Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
icons="$root/packaging/icons"
command -v rsvg-convert >/dev/null || { echo "render-icons: rsvg-convert is missing (librsvg2-bin)" >&2; exit 1; }
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$icons/hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$icons/glimmerset-studio.svg" \
    -o "$icons/hicolor/${size}x${size}/apps/glimmerset-studio.png"
done
