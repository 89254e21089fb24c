#!/usr/bin/env bash
# The main job as far as it goes: builds the DLL and shows the default mapping table.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mkdir -p build
scripts/build.sh win32
scripts/build.sh native
echo "built $(ls -l build/win32/zorvelix.dll | awk '{print $5}') bytes: build/win32/zorvelix.dll"
echo
build/native/zorvelix_table "$@"
