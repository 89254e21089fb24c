#!/usr/bin/env bash
# Pictures of the popup menu, the configuration dialog and the input editor as Wine
# draws them under Xvfb, with the Japanese fonts of the prefix: build/screenshots/*.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/build.sh win32
out=build/screenshots
rm -rf "$out" build/screens
mkdir -p "$out" build/screens
cp build/win32/zorvelix.dll build/screens/
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}" WINEDEBUG="${WINEDEBUG:--all}" WINEARCH=win32
[ -f "$WINEPREFIX/system.reg" ] || { mkdir -p "$WINEPREFIX"; xvfb-run -a sh -c 'wineboot -i >/dev/null 2>&1; wineserver -w'; }
scripts/wine-prefix.sh
# A true-colour screen large enough for the configuration dialog.
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c \
  'wine build/win32/zorvelix_screens.exe "build\\screens\\zorvelix.dll" "build\\screenshots"; rc=$?; wineserver -k 2>/dev/null; exit $rc'
for bmp in "$out"/*.bmp; do
  python3 tools/bmp_to_png.py "$bmp" "${bmp%.bmp}.png"
  rm "$bmp"
done
ls -l "$out"
