#!/usr/bin/env bash
# Pictures of the popup menu, the configuration dialog, the input editor, the stick dialog and the menus of
# zorvelix-host's icon as Wine draws them under Xvfb, with the Japanese fonts of the
# prefix: build/screenshots/*.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/build.sh win32
out=build/screenshots
rm -rf "$out" build/screens
mkdir -p "$out" build/screens
cp build/win32/zorvelix.dll build/screens/
# A true-colour screen large enough for the configuration dialog.
ZV_SCREEN=1280x1024x24 scripts/wine.sh build/win32/zorvelix_screens.exe 'build\screens\zorvelix.dll' 'build\screenshots'
# zorvelix-host's two menus side by side: the unit's (left click), the program's (right click).
python3 tools/bmp_to_png.py "$out/tray-unit-menu.bmp" "$out/tray-menu.bmp" "$out/tray-menus.png"
rm "$out/tray-unit-menu.bmp" "$out/tray-menu.bmp"
for bmp in "$out"/*.bmp; do
  python3 tools/bmp_to_png.py "$bmp" "${bmp%.bmp}.png"
  rm "$bmp"
done
ls -l "$out"
