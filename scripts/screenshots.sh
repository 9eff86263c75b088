#!/usr/bin/env bash
# Runs every window test at scale 1 and 2 and lists the screenshots they write of each window in
# a light and a dark palette: build-test/screenshots/<window>-<palette>[-2x].png. With
# ImageMagick installed, all of them are also put on one sheet, screenshots/all.png. A failing
# window test is reported by ./test.sh; the screenshots are listed all the same.
set -uo pipefail
cd "$(dirname "$0")/.."
rm -rf build-test/screenshots
./test.sh -R '_ui_tests_at_scale_2' >/dev/null || echo "a window test failed at scale 2"
for program in build-test/bin/*_ui_tests; do
  "$program" >/dev/null 2>&1 || echo "$(basename "$program") failed"
done
folder=build-test/screenshots
if command -v montage >/dev/null; then
  montage -label '%t' -geometry '+8+8' -tile 4x "$folder"/*.png "$folder/all.png"
fi
ls -1 "$folder"
echo "in $(pwd)/$folder"
