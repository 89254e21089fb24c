#!/usr/bin/env python3
"""Plants one fault at a time in the product sources and runs the tests against it.

    scripts/mutants.py [--sample N --seed S] [--files engine/ mapping/HCFile.cpp]
                       [--blame A..B] [--survivors results.json] [--workers N]
                       [--native-only] [--list]

Each mutant is one change on one line by a fixed rule (a comparison flipped at its
boundary, == and !=, && and ||, + and -, an integer constant off by one, a call
statement removed, a returned truth value inverted, a break or early return dropped).
For each: apply it in a worker's own copy of the tree, rebuild incrementally, run the
tests with a time limit, put the line back. A mutant of shared code the native tests
miss goes on, as make test would run it, to the same tests under ASan and UBSan and to
the Wine programs; files only the Windows build compiles go to the Wine programs
(--native-only: the native lane alone).

Workers live in build/mutants/wN: a copy of the tree with build folders of its own,
configured once and kept between runs. Mutants nobody can tell apart from the original
are listed in scripts/mutants-equivalent.txt and left out.

--blame A..B keeps the mutants of lines whose last change, by git blame, came from a
commit in that range (a merge's "M^1..M" is the lines its branch wrote and still stand).
--survivors keeps the mutants an earlier run's results file says survived, to try them
again once tests are added.
"""
import argparse
import json
import os
import random
import re
import subprocess
import sys

import lanes
import mutants_rules
import mutants_runner

HOME = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EQUIVALENTS = os.path.join(HOME, "scripts", "mutants-equivalent.txt")


def select(files_arg, all_files):
    if not files_arg:
        return all_files
    chosen = []
    for want in files_arg:
        want = want.strip().rstrip("/")
        for f in all_files:
            if f == want or f.startswith(want + "/"):
                chosen.append(f)
    if not chosen:
        raise SystemExit("no product file matches " + " ".join(files_arg))
    return sorted(set(chosen))


def blamed_lines(root, path, commits):
    """Lines of path whose last change came from one of commits, by git blame."""
    r = subprocess.run(["git", "blame", "-l", "-s", "HEAD", "--", path], cwd=root, stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, text=True, errors="replace")
    if r.returncode != 0:
        return set()
    return {i for i, row in enumerate(r.stdout.splitlines(), 1) if row.split()[0].lstrip("^") in commits}


def commits_of(root, ranges):
    found = set()
    for rng in ranges:
        r = subprocess.run(["git", "rev-list", rng], cwd=root, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           text=True)
        if r.returncode != 0:
            raise SystemExit("--blame: git cannot read the range %s: %s" % (rng, r.stderr.strip()))
        found.update(r.stdout.split())
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--sample", type=int, default=0, help="try this many mutants, chosen by --seed")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--files", nargs="*", default=[], help="product files or folders (default: all)")
    ap.add_argument("--blame", nargs="*", default=[],
                    help="only lines last changed by a commit in these ranges (A..B)")
    ap.add_argument("--survivors", help="only what survived in this results file of an earlier run")
    ap.add_argument("--workers", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--native-only", action="store_true", help="the native lane alone: no sanitizers, no Wine")
    ap.add_argument("--list", action="store_true", help="print the mutants and stop")
    ap.add_argument("--json", default=os.path.join(mutants_runner.WORK, "results.json"),
                    help="where to write every result")
    ap.add_argument("--source", help="mutate this tree instead (an older commit's, say, for a before figure)")
    args = ap.parse_args()
    root = os.path.abspath(args.source) if args.source else HOME
    files_arg = [p for item in args.files for p in re.split(r"[\s,]+", item) if p]

    all_files = lanes.product_files(root)
    # Which lane builds each file, from the tree's own build as CMake configures it.
    folders = [lanes.configured(root, lane, os.path.join(mutants_runner.WORK, "lanes", lane))
               for lane in ("native", "win32")]
    lane_of = lanes.lanes_of_files(root, all_files, *folders)
    files = [f for f in select(files_arg, all_files) if lane_of[f]]
    mutants = [m for f in files for m in mutants_rules.generate(root, f, lane_of[f])]
    if args.blame:
        commits = commits_of(root, args.blame)
        lines = {f: blamed_lines(root, f, commits) for f in files}
        mutants = [m for m in mutants if m.line in lines[m.file]]
    if args.survivors:
        with open(args.survivors, encoding="utf-8") as f:
            earlier = {(r["file"], r["before"].strip(), r["after"].strip()) for r in json.load(f)
                       if r.get("status") == "survived"}
        mutants = [m for m in mutants if m.key() in earlier]
    if args.sample and args.sample < len(mutants):
        mutants = random.Random(args.seed).sample(mutants, args.sample)
    mutants.sort(key=lambda m: (m.file, m.line, m.after))
    equivalents = mutants_rules.read_equivalents(EQUIVALENTS)
    for m in mutants:
        if m.key() in equivalents:
            m.status = "equivalent"
    if not args.sample and not args.blame and not args.survivors:
        # An entry whose line has changed since it was judged says so, to be judged again.
        made = {m.key() for m in mutants}
        for key in sorted(k for k in equivalents if k[0] in files and k not in made):
            print("mutants: %s lists a mutant no longer made: %s: %s" % (os.path.basename(EQUIVALENTS), key[0], key[2]))
    if args.native_only:
        for m in mutants:
            if m.lane == "wine" and not m.status:
                m.status = "skipped"
    if args.list:
        for m in mutants:
            print("%s:%d [%s, %s]%s\n  - %s\n  + %s" % (m.file, m.line, m.rule, m.lane,
                  " (%s)" % m.status if m.status else "", m.before.strip(), m.after.strip()))
        print("%d mutants" % len(mutants))
        return 0
    return mutants_runner.run_mutants(root, mutants, args.workers, args.native_only, args.json)

if __name__ == "__main__":
    sys.exit(main())
