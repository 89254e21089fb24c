"""How scripts/mutants.py tries its mutants: workers, each with a copy of the tree and
build folders of its own in build/mutants/wN (configured once and kept between runs),
apply a mutant, rebuild incrementally and run the tests with a time limit. A mutant of
shared code the native tests miss goes on, as make test would run it, to the same tests
under ASan and UBSan and to the Wine programs; files only the Windows build compiles go
to the Wine programs."""
import fcntl
import json
import os
import shutil
import subprocess
import threading
import time
from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor

import lanes
from mutants_rules import SOURCES, Mutant

HOME = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORK = os.path.join(HOME, "build", "mutants")
NATIVE_TESTS = "build/native/zorvelix_tests"
ASAN_TESTS = "build/asan/zorvelix_tests"
WINE_SHARDS = 2  # shards of each Wine test program
WINE_PROGRAMS = ["build/win32/zorvelix_tests.exe", "build/win32/zorvelix_testhost.exe"]


def run(cmd, cwd, timeout=None, env=None):
    return subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          errors="replace", timeout=timeout, env=env)


def tracked_files(root):
    r = subprocess.run(["git", "ls-files", "-co", "--exclude-standard"], cwd=root, stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, text=True)
    if r.returncode == 0 and os.path.exists(os.path.join(root, ".git")):
        names = r.stdout.splitlines()
    else:  # an exported tree
        names = []
        for dirpath, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if not (dirpath == root and d in ("build", ".git"))]
            names.extend(os.path.relpath(os.path.join(dirpath, f), root) for f in files)
    return [f for f in names if f and not f.startswith("build/") and os.path.isfile(os.path.join(root, f))]


def sync_tree(root, dest):
    """Brings the worker's copy up to the tree's files, touching only what differs so
    the incremental build stays incremental."""
    wanted = set(tracked_files(root))
    for f in wanted:
        src, dst = os.path.join(root, f), os.path.join(dest, f)
        if os.path.exists(dst):
            with open(src, "rb") as a, open(dst, "rb") as b:
                if a.read() == b.read():
                    continue
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copyfile(src, dst)  # stamped now, so the build sees it changed
        shutil.copymode(src, dst)
    for d in lanes.PRODUCT_DIRS + ["tests", "standin", "vjoy"]:
        for dirpath, _, names in os.walk(os.path.join(dest, d)):
            for name in names:
                rel = os.path.relpath(os.path.join(dirpath, name), dest)
                if rel not in wanted:
                    os.remove(os.path.join(dirpath, name))


class Worker:
    def __init__(self, index, jobs, lanes, root):
        self.index, self.jobs, self.lanes, self.root = index, jobs, lanes, root
        self.tree = os.path.join(WORK, "w%d" % index)
        self.env = dict(os.environ)

    def prepare(self):
        os.makedirs(self.tree, exist_ok=True)
        sync_tree(self.root, self.tree)
        for lane in self.lanes:
            lanes.configured(self.tree, lane, os.path.join(self.tree, "build", lane), keep=True)
            if not self.build(lane):
                raise SystemExit("worker %d: the unchanged tree does not build on %s:\n%s" % (self.index, lane, self.last_build))
        if "win32" in self.lanes:
            # A copy of the tree's own prefix is quicker than a new one (scripts/wine.sh
            # makes one where there is none); each then points at this worker's DLLs.
            main_prefix = os.path.join(HOME, "build", "wineprefix")
            for k in range(WINE_SHARDS * len(WINE_PROGRAMS)):
                prefix = self.prefix(k)
                if not os.path.exists(os.path.join(prefix, "system.reg")) and os.path.exists(os.path.join(main_prefix, "system.reg")):
                    shutil.rmtree(prefix, ignore_errors=True)
                    shutil.copytree(main_prefix, prefix, symlinks=True)

    def build(self, lane):
        # The end-to-end programs run zorvelix-host.exe as a process of its own.
        targets = ["zorvelix_tests", "zorvelix_testhost", "zorvelix-host"] if lane == "win32" else ["zorvelix_tests"]
        r = run(["cmake", "--build", "build/" + lane, "-j", str(self.jobs), "--target"] + targets, self.tree)
        self.last_build = r.stdout[-3000:]
        return r.returncode == 0

    def apply(self, mutant, mutated):
        # From the text read when the mutants were made: the tree may change meanwhile.
        path = os.path.join(self.tree, mutant.file)
        lines = SOURCES[mutant.file].split("\n")
        if mutated:
            lines[mutant.line - 1] = mutant.after
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))

    def tests(self, lane, shards, timeouts):
        if lane == "win32":
            return self.wine_tests(timeouts[lane])
        binary = os.path.join(self.tree, NATIVE_TESTS if lane == "native" else ASAN_TESTS)
        timeout = timeouts[lane]
        return self.race([([binary, "--gtest_brief=1", "--gtest_fail_fast", "--gtest_filter=" + f], None, None)
                          for f in shards], timeout)

    def wine_tests(self, timeout):
        """Both Wine test programs, each in shards, side by side, every run in a prefix of
        its own (a run ends its prefix's server when it is done)."""
        runs = []
        for p, program in enumerate(WINE_PROGRAMS):
            for k in range(WINE_SHARDS):
                env = dict(self.env, WINEPREFIX=self.prefix(p * WINE_SHARDS + k), GTEST_TOTAL_SHARDS=str(WINE_SHARDS),
                           GTEST_SHARD_INDEX=str(k))
                # A program that crashes under Wine can still exit 0 (the debugger Wine
                # starts ends it so): only a run that wrote its report has passed.
                report = "build/mutant-report-%d.json" % (p * WINE_SHARDS + k)
                runs.append((["scripts/wine.sh", program, "--gtest_brief=1", "--gtest_fail_fast",
                              "--gtest_output=json:" + report], env, report))
        return self.race(runs, timeout)

    def prefix(self, k):
        return os.path.join(self.tree, "build", "wineprefix%s" % (k or ""))

    def race(self, runs, timeout):
        """Runs the commands side by side; the first that fails (or overruns) ends the rest.
        A run with a report file passes only if it wrote that report."""
        procs = []
        for cmd, env, report in runs:
            if report and os.path.exists(os.path.join(self.tree, report)):
                os.remove(os.path.join(self.tree, report))
            procs.append((subprocess.Popen(cmd, cwd=self.tree, env=env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL, start_new_session=True), report))
        deadline = time.monotonic() + timeout
        verdict = "survived"
        while procs:
            for entry in list(procs):
                p, report = entry
                rc = p.poll()
                if rc is None:
                    continue
                procs.remove(entry)
                if rc != 0 or (report and not os.path.exists(os.path.join(self.tree, report))):
                    verdict = "killed"
            if verdict != "survived":
                break
            if time.monotonic() > deadline:
                verdict = "hang"
                break
            time.sleep(0.02)
        for p, _ in procs:
            kill_group(p)
        return verdict


def free_worker_slots(count):
    """Worker folders no other run is using, held for the rest of this run."""
    slots, i = [], 0
    while len(slots) < count:
        lock = open(os.path.join(WORK, "w%d.lock" % i), "w")
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            HELD_LOCKS.append(lock)
            slots.append(i)
        except OSError:
            lock.close()
        i += 1
    return slots


HELD_LOCKS = []


def kill_group(p):
    try:
        os.killpg(p.pid, 9)
    except ProcessLookupError:
        pass
    p.wait()


def shard_tests(binary, cwd, count):
    """Splits the native tests in `count` filters of about equal time, from one timed run
    of the unchanged program (which must pass)."""
    report = os.path.join(WORK, "baseline.json")
    start = time.monotonic()
    r = run([binary, "--gtest_brief=1", "--gtest_output=json:" + report], cwd)
    total = time.monotonic() - start
    if r.returncode:
        raise SystemExit("the native tests fail on the unchanged tree:\n" + r.stdout[-3000:])
    times = []
    for suite in json.load(open(report))["testsuites"]:
        for t in suite["testsuite"]:
            times.append((float(t["time"].rstrip("s")), suite["name"] + "." + t["name"]))
    times.sort(reverse=True)
    bins = [[0.0, []] for _ in range(count)]
    for seconds, name in times:  # longest first into the lightest shard
        b = min(bins, key=lambda x: x[0])
        b[0] += seconds + 0.005
        b[1].append(name)
    bins = [b for b in bins if b[1]]
    return [":".join(b[1]) for b in bins], max(b[0] for b in bins), total


def run_mutants(root, mutants, worker_count, native_only, json_path):
    """Tries every mutant not yet judged and prints what became of each, then the counts."""
    todo = [m for m in mutants if not m.status]
    need_wine = not native_only and bool(todo)
    # The lanes of make test a mutant goes through until one fails on it: the native
    # tests, the same under ASan and UBSan, the Wine programs.
    worker_lanes = ["native", "asan", "win32"] if need_wine else ["native"]
    nworkers = max(1, min(worker_count, len(todo) or 1))
    cores = os.cpu_count() or 1
    jobs = max(1, cores // nworkers)
    print("mutants: %d to try (%d files) on %d workers%s" % (len(todo), len({m.file for m in mutants}), nworkers,
          "" if need_wine else ", native lane only"), flush=True)

    started = time.monotonic()
    os.makedirs(WORK, exist_ok=True)
    workers = [Worker(i, jobs, worker_lanes, root) for i in free_worker_slots(nworkers)]
    with ThreadPoolExecutor(nworkers) as pool:
        list(pool.map(lambda w: w.prepare(), workers))
    shards, shard_seconds, serial_seconds = shard_tests(os.path.join(workers[0].tree, NATIVE_TESTS), workers[0].tree, 4)
    timeouts = {"native": max(30.0, 3 * shard_seconds + 10), "asan": max(60.0, 6 * shard_seconds + 20), "win32": 120.0}
    for lane in worker_lanes[1:]:  # an unchanged tree that fails there would kill every mutant
        if workers[0].tests(lane, shards, timeouts) != "survived":
            raise SystemExit("the %s tests fail on the unchanged tree" % lane)
    print("mutants: workers ready in %.0f s; native tests %.1f s in one run, %.1f s in %d shards" %
          (time.monotonic() - started, serial_seconds, shard_seconds, len(shards)), flush=True)

    # A file's mutants go to a worker in runs, so a worker rebuilds one file again and
    # again; a file with many more than its share is cut so that no worker is left with
    # most of the run.
    by_file = defaultdict(list)
    for m in todo:
        by_file[m.file].append(m)
    share = max(4, -(-len(todo) // (2 * nworkers)))
    queue = sorted((group[i:i + share] for group in by_file.values() for i in range(0, len(group), share)),
                   key=len, reverse=True)
    lock = threading.Lock()
    done = [0]

    def report(m):
        with lock:
            done[0] += 1
            shown = m.status + (" (hang)" if m.hang else " (%s)" % m.by if m.by not in ("", "native") else "")
            print("[%d/%d] %-14s %s:%d %s  (%.0f s)" % (done[0], len(todo), shown, m.file, m.line, m.rule, m.seconds),
                  flush=True)

    def work(worker):
        while True:
            with lock:
                if not queue:
                    return
                group = queue.pop(0)
            for m in group:
                t0 = time.monotonic()
                worker.apply(m, True)
                try:
                    try_mutant(worker, m, shards, timeouts)
                finally:
                    worker.apply(m, False)
                m.seconds = time.monotonic() - t0
                report(m)

    with ThreadPoolExecutor(nworkers) as pool:
        list(pool.map(work, workers))
    elapsed = time.monotonic() - started

    survivors = [m for m in mutants if m.status == "survived"]
    for m in survivors:
        print("\nsurvived %s:%d [%s%s]\n  - %s\n  + %s" % (m.file, m.line, m.rule, ", wine" if m.lane == "wine" else "",
              m.before.strip(), m.after.strip()))
    print_folders(mutants)
    with open(json_path, "w") as f:
        json.dump([{k: getattr(m, k) for k in Mutant.__slots__} for m in mutants], f, indent=1)
    count = lambda s: sum(1 for m in mutants if m.status == s)
    skipped = count("skipped")
    print("mutants: %.0f s on %d workers (%d cores)%s" % (elapsed, nworkers, cores,
          "; %d Windows-only mutants skipped" % skipped if skipped else ""))
    print("mutants: %d killed, %d survived, %d equivalent, %d did not build" %
          (count("killed"), count("survived"), count("equivalent"), count("unbuilt")))
    return 0



def try_mutant(worker, m, shards, timeouts):
    lanes = [lane for lane in (["native", "asan", "win32"] if m.lane == "native" else ["win32"]) if lane in worker.lanes]
    for lane in lanes:
        if not worker.build(lane):
            m.status = "unbuilt"
            return
        verdict = worker.tests(lane, shards, timeouts)
        if verdict != "survived" and lane != "native":
            # The slower lanes have tests a loaded machine can upset now and then: a
            # failure there counts once it happens again.
            verdict = worker.tests(lane, shards, timeouts)
        if verdict != "survived":
            m.status, m.by, m.hang = "killed", lane, verdict == "hang"
            return
    m.status = "survived"


def print_folders(mutants):
    """Killed counts every lane; (hang), (asan) and (wine) say how many of those only a
    time limit, the sanitizers or the Wine programs caught."""
    rows = defaultdict(lambda: defaultdict(int))
    for m in mutants:
        for folder in (m.folder(), "all"):
            r = rows[folder]
            r[m.status] += 1
            r["hang"] += m.hang
            r["asan"] += m.by == "asan"
            r["wine"] += m.by == "win32" and m.lane == "native"
    columns = ("killed", "hang", "asan", "wine", "survived", "equivalent", "unbuilt")
    print("\n%-8s %7s %7s %7s %7s %8s %7s %7s %6s" % ("folder", "killed", "(hang)", "(asan)", "(wine)", "survived",
          "equiv", "unbuilt", "score"))
    for folder in sorted(rows, key=lambda f: (f == "all", f)):
        r = rows[folder]
        tried = r["killed"] + r["survived"]
        print("%-8s %7d %7d %7d %7d %8d %7d %7d %6s" % ((folder,) + tuple(r[c] for c in columns) +
              ("%.0f%%" % (100.0 * r["killed"] / tried) if tried else "-",)))


