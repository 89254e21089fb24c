#!/usr/bin/env python3
"""Checks that a lane instrumented its product, not only its tests: in the lane's product
libraries (libzvcore.a, libstandin.a) every object with code refers to each runtime given
with --each, and some object to each given with --some.
Usage: instrumented.py BUILD_DIR [--each PREFIX]... [--some PREFIX]..."""
import argparse
import collections
import pathlib
import subprocess
import sys

parser = argparse.ArgumentParser()
parser.add_argument("build")
parser.add_argument("--each", action="append", default=[])
parser.add_argument("--some", action="append", default=[])
args = parser.parse_args()

# Functions the instrumentation adds itself: an object with only these has no code of ours.
ADDED = ("asan.", "tsan.", "sancov.")

failed = False
for library in ("libzvcore.a", "libstandin.a"):
    path = pathlib.Path(args.build) / library
    if not path.exists():
        print(f"{path}: missing")
        failed = True
        continue
    listing = subprocess.run(["nm", "-A", str(path)], capture_output=True, text=True, check=True).stdout
    code = set()
    seen = collections.defaultdict(set)
    for line in listing.splitlines():
        parts = line.split(":", 2)  # archive:object: [address] type name
        fields = parts[2].split() if len(parts) == 3 else []
        if len(fields) < 2:
            continue
        obj, kind, name = parts[1], fields[-2], fields[-1]
        if kind in "Tt" and not name.startswith(ADDED):
            code.add(obj)
        for prefix in args.each + args.some:
            if name.startswith(prefix):
                seen[obj].add(prefix)
    problems = [f"{library}({obj}): no {p}" for obj in sorted(code) for p in args.each if p not in seen[obj]]
    problems += [f"{library}: no object with {p}" for p in args.some if not any(p in s for s in seen.values())]
    if not code:
        problems.append(f"{library}: no objects with code")
    for problem in problems:
        print(problem)
    if problems:
        failed = True
    else:
        print(f"{library}: {len(code)} objects with code, each with {' '.join(args.each)}")
sys.exit(1 if failed else 0)
