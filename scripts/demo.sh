#!/usr/bin/env bash
# The demo: builds zorvelix.dll, shows the default mapping table, then runs the demo
# host under Wine, where a scripted virtual controller drives the plug-in, and prints
# what the host window received, with times.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mkdir -p build
scripts/build.sh win32
scripts/build.sh native
echo "built $(ls -l build/win32/zorvelix.dll | awk '{print $5}') bytes: build/win32/zorvelix.dll"
echo
build/native/zorvelix_table
echo
# The plug-in in a folder of its own, so the settings file the demo writes beside it
# stays out of the build.
rm -rf build/demo
mkdir -p build/demo
cp build/win32/zorvelix.dll build/demo/
scripts/wine.sh build/win32/zorvelix_demo.exe --dll 'build\demo\zorvelix.dll' "$@"
