#!/usr/bin/env bash
# Builds the release a second time from a copy of the sources in a folder of another
# name and compares the two zips byte for byte: scripts/reproducible.sh, after
# scripts/release.sh has written build/release/. The copy holds the files git knows of
# (edits not yet committed included), as a fresh clone would.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
first=$(ls build/release/zorvelix-*-win32.zip)
copy=build/reproduce/zorvelix-second-source-tree
rm -rf build/reproduce
mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar -cf - --null -T - | tar -xf - -C "$copy"
# Both zips carry the date of this tree's last commit; the copy has no history of its own.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)} "$copy/scripts/release.sh" --zip-only >/dev/null
second="$copy/$first"
if cmp "$first" "$second"; then
  echo "the same $(stat -c %s "$first") bytes from $root and from $root/$copy"
else
  # Which entry differs, to start looking.
  python3 - "$first" "$second" <<'PY'
import sys, zipfile
a, b = (zipfile.ZipFile(p) for p in sys.argv[1:])
for x in a.infolist():
    y = b.getinfo(x.filename) if x.filename in b.namelist() else None
    if y is None or a.read(x) != b.read(y) or x.date_time != y.date_time:
        print("differs:", x.filename)
if a.comment != b.comment or [x.filename for x in a.infolist()] != [y.filename for y in b.infolist()]:
    print("differs: the zip's own fields or its list of entries")
PY
  exit 1
fi
