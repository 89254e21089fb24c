#!/usr/bin/env bash
# make release: builds what the zip ships (the win32 lane's release build), writes
# build/release/zorvelix-<version>-win32.zip, then unpacks it into an empty folder and
# checks it as a user gets it: the checksums, the files' headers and version resources,
# the texts, and the unpacked DLL in the demo host's session under Wine.
#   scripts/release.sh            build, package and check
#   scripts/release.sh --zip-only build and package (a second build to compare with)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# The targets of the files the zip holds, then the programs the check runs.
shipped=(zorvelix zorvelix-host)
checkers=(zorvelix_demo zvjoy zorvelix_traycheck)
if [ "${1:-}" = --zip-only ]; then
  scripts/build.sh win32 "${shipped[@]}"
  python3 scripts/release.py package build/win32
  exit 0
fi
scripts/build.sh win32 "${shipped[@]}" "${checkers[@]}"
python3 scripts/release.py package build/win32 >/dev/null
python3 scripts/release.py check build/win32
