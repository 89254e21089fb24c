#!/usr/bin/env python3
"""Adds up the lanes' results and prints the closing line: N passed, N failed."""
import json
import pathlib
import sys

passed = failed = 0
for path in sorted(pathlib.Path(sys.argv[1]).iterdir()):
    if path.suffix == ".json":
        try:
            data = json.loads(path.read_text(encoding="utf-8", errors="replace"))
        except ValueError:
            print(f"{path.stem}: no readable results")
            failed += 1
            continue
        lane_failed = data.get("failures", 0) + data.get("errors", 0)
        lane_passed = data.get("tests", 0) - lane_failed - data.get("disabled", 0)
        print(f"{path.stem}: {lane_passed} passed, {lane_failed} failed")
        passed += lane_passed
        failed += lane_failed
    elif path.suffix == ".result":
        ok = path.read_text().strip() == "ok"
        print(f"{path.stem}: {'1 passed, 0 failed' if ok else '0 passed, 1 failed'}")
        passed += ok
        failed += not ok
print(f"{passed} passed, {failed} failed")
sys.exit(1 if failed else 0)
