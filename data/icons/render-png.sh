#!/usr/bin/env bash
# Renders the PNG sizes of the icon from halvoren.svg (needs rsvg-convert from librsvg2-bin).
# The PNGs are kept in the repository, so a build needs neither the tool nor a network.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" halvoren.svg -o "hicolor/${size}x${size}/apps/halvoren.png"
done
