#!/usr/bin/env bash
# Runs every window test (at scale 1 and 2) and shows where their screenshots are: each window
# in a light and a dark palette, as build-test/screenshots/<window>-<palette>[-2x].png. With
# ImageMagick installed, all of them are also put on one sheet, screenshots/all.png.
set -euo pipefail
cd "$(dirname "$0")/.."
rm -rf build-test/screenshots
./test.sh -R '_ui' >/dev/null
folder=build-test/screenshots
if command -v montage >/dev/null; then
  montage -label '%t' -geometry '+8+8' -tile 4x "$folder"/*.png "$folder/all.png"
fi
ls -1 "$folder"
echo "in $(pwd)/$folder"
