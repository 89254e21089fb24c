#!/usr/bin/env python3
"""Plants one fault at a time in the product sources and runs the tests against it.

    scripts/mutants.py [--sample N --seed S] [--files engine/ mapping/HCFile.cpp]
                       [--workers N] [--native-only] [--list]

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
"""
import argparse
import fcntl
import json
import os
import random
import re
import shutil
import subprocess
import sys
import threading
import time
from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor

HOME = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROOT = HOME  # the tree whose sources are mutated (--source)
PRODUCT_DIRS = ["base", "mapping", "input", "engine", "plugin", "ui", "wnd", "tray"]
EQUIVALENTS = os.path.join(HOME, "scripts", "mutants-equivalent.txt")
WORK = os.path.join(HOME, "build", "mutants")
NATIVE_ARGS = ["-DCMAKE_BUILD_TYPE=RelWithDebInfo"]
WIN32_ARGS = ["-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake"]
ASAN_ARGS = ["-DCMAKE_BUILD_TYPE=Debug", "-DZV_SANITIZE=address,undefined", "-DCMAKE_C_COMPILER=clang",
             "-DCMAKE_CXX_COMPILER=clang++"]
LANE_ARGS = {"native": NATIVE_ARGS, "asan": ASAN_ARGS, "win32": WIN32_ARGS}
NATIVE_TESTS = "build/native/zorvelix_tests"
ASAN_TESTS = "build/asan/zorvelix_tests"
WINE_SHARDS = 2  # shards of each Wine test program
WINE_PROGRAMS = ["build/win32/zorvelix_tests.exe", "build/win32/zorvelix_testhost.exe"]


# ---------------------------------------------------------------- reading the sources

def mask_code(text):
    """The text with comments, string and character literals blanked (newlines kept),
    so rules see only code, at the same offsets."""
    out = list(text)
    i, n = 0, len(text)

    def blank(a, b):
        for k in range(a, b):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            blank(i, j)
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            blank(i, j)
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            blank(i + 1, j)
            i = j
        elif c in "\"'":
            # A digit separator (1'000) is not a literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and text[i - 1] not in "LuU8":
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            blank(i + 1, min(j, n))
            i = j + 1
        else:
            i += 1
    return "".join(out)


def cmake_list(name):
    text = open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8").read()
    m = re.search(r"set\(\s*" + name + r"\s+([^)]*)\)", text)
    return m.group(1).split() if m else []


def cmake_target_sources(name):
    """The sources a CMake target lists after its name and kind: add_library(zvtray STATIC a.cpp ...)."""
    text = open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8").read()
    m = re.search(r"add_(?:library|executable)\(\s*" + re.escape(name) + r"\s+([^)]*)\)", text)
    return [w for w in m.group(1).split() if w.endswith(".cpp") and not w.startswith("$")] if m else []


def product_files():
    files = []
    for d in PRODUCT_DIRS:
        for dirpath, _, names in os.walk(os.path.join(ROOT, d)):
            for name in sorted(names):
                if name.endswith((".cpp", ".h")):
                    files.append(os.path.relpath(os.path.join(dirpath, name), ROOT))
    return sorted(files)


def lanes_of_files(files):
    """Which lane builds each file: 'native' (the core, also built for Windows),
    'wine' (Windows only), or None (built by neither)."""
    core, windows = set(cmake_list("ZV_CORE_SOURCES")), set(cmake_list("ZV_WINDOWS_SOURCES"))
    # zorvelix-host: its texts are built on both lanes, its window and its main only for Windows.
    core |= set(cmake_target_sources("zvtraytext"))
    windows |= set(cmake_target_sources("zvtray")) | set(cmake_target_sources("zorvelix-host"))
    includes = {}
    for f in files:
        text = open(os.path.join(ROOT, f), encoding="utf-8", errors="replace").read()
        includes[f] = set(re.findall(r'#include\s+"([^"]+)"', text))

    def closure(start):
        seen, todo = set(), [start]
        while todo:
            for inc in includes.get(todo.pop(), ()):
                if inc not in seen:
                    seen.add(inc)
                    todo.append(inc)
        return seen

    native_headers, wine_headers = set(), set()
    for f in core:
        native_headers |= closure(f)
    for f in windows:
        wine_headers |= closure(f)
    lanes = {}
    for f in files:
        if f in core or (f.endswith(".h") and f in native_headers):
            lanes[f] = "native"
        elif f in windows or (f.endswith(".h") and f in wine_headers):
            lanes[f] = "wine"
        else:
            lanes[f] = None
    return lanes


# ---------------------------------------------------------------- the rules

FLIPS = [  # operator written with spaces around it (the code's style): binary only
    ("boundary", " < ", " <= "), ("boundary", " <= ", " < "),
    ("boundary", " > ", " >= "), ("boundary", " >= ", " > "),
    ("equality", " == ", " != "), ("equality", " != ", " == "),
    ("logic", " && ", " || "), ("logic", " || ", " && "),
    ("arithmetic", " + ", " - "), ("arithmetic", " - ", " + "),
    ("arithmetic", " += ", " -= "), ("arithmetic", " -= ", " += "),
]
KEYWORDS = {"if", "for", "while", "switch", "return", "case", "else", "do", "delete", "new",
            "sizeof", "throw", "goto", "static_assert", "catch", "default", "using", "typedef"}
INT_RE = re.compile(r"(?<![\w.])(0[xX][0-9a-fA-F]+|\d+)([uUlL]*)(?![\w.])")
CALL_RE = re.compile(r"^(\s*)((?:::)?[A-Za-z_][\w:]*(?:\s*(?:\.|->)\s*[A-Za-z_]\w*|\[[^\]]*\]|\([^()]*\))*\s*\(.*\))\s*;\s*$")
FUNC_HEAD_RE = re.compile(r"^(?:[\w:<>,*&\s]+?\s)?([\w:~]+)\s*\([^;]*\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?::.*)?$", re.S)
BOOL_HEAD_RE = re.compile(r"(?:^|\s)(bool|BOOL)\s+[*&]?\s*[\w:]+\s*\(")
CTL_RE = re.compile(r"^\s*(?:\}\s*)?(if|else|for|while|do|switch|try|catch)\b")


class Mutant:
    __slots__ = ("file", "line", "rule", "before", "after", "lane", "status", "by", "hang", "seconds")

    def __init__(self, file, line, rule, before, after, lane):
        self.file, self.line, self.rule, self.before, self.after, self.lane = file, line, rule, before, after, lane
        self.status, self.by, self.hang, self.seconds = None, "", False, 0.0

    def key(self):
        return (self.file, self.before.strip(), self.after.strip())

    def folder(self):
        return self.file.split("/")[0]


def paren_balanced(s):
    depth = 0
    for c in s:
        depth += c == "("
        depth -= c == ")"
        if depth < 0:
            return False
    return depth == 0


def blocks_by_line(masked):
    """For each line, the kinds of the blocks it sits in, innermost last: 'func' (a
    function or lambda body), 'ctl' (if/for/while/switch/...), 'scope' (namespace,
    class, extern) or 'init' (a braced initializer)."""
    stack, result, header_start = [], [], 0
    lines = masked.split("\n")
    offset = 0
    for line in lines:
        result.append(list(stack))
        for k, c in enumerate(line):
            if c == "{":
                header = masked[header_start:offset + k]
                h = header.strip()
                if CTL_RE.match(h) or re.search(r"\b(else|do|try)\s*$", h) or re.match(r"^(case\b.*|default\s*):", h):
                    kind = "ctl"
                elif re.search(r"\b(namespace|class|struct|union|enum|extern)\b", h) and not h.endswith(")"):
                    kind = "scope"
                elif h.endswith(")") or re.search(r"\)\s*(const|noexcept|override|mutable)?\s*(->\s*[\w:<>*&\s]+)?$", h) or re.search(r"\)\s*:\s*.*$", h):
                    kind = "func"
                else:
                    kind = "init"
                stack.append((kind, header))
                header_start = offset + k + 1
            elif c == "}":
                if stack:
                    stack.pop()
                header_start = offset + k + 1
            elif c == ";":
                header_start = offset + k + 1
        offset += len(line) + 1
    return result, lines


SOURCES = {}  # file: its text as the mutants were made from it


def generate(file, lane):
    text = open(os.path.join(ROOT, file), encoding="utf-8").read()
    SOURCES[file] = text
    masked = blank_static_asserts(mask_code(text))
    blocks, mlines = blocks_by_line(masked)
    lines = text.split("\n")
    mutants = []

    def add(lineno, rule, new_line):
        if new_line != lines[lineno]:
            mutants.append(Mutant(file, lineno + 1, rule, lines[lineno], new_line, lane))

    for ln, (line, code) in enumerate(zip(lines, mlines)):
        stripped = code.strip()
        if not stripped or stripped.startswith("#"):
            continue
        # Operators flipped at their boundary or to their opposite.
        for rule, old, new in FLIPS:
            start = 0
            while True:
                k = code.find(old, start)
                if k < 0:
                    break
                # " - " in a template argument or " < " opening one are rare in this code;
                # what does not compile is counted apart.
                add(ln, rule, line[:k] + new + line[k + len(old):])
                start = k + 1
        # Integer constants off by one, outside array bounds of declarations left as is.
        for m in INT_RE.finditer(code):
            lit, suffix = m.group(1), m.group(2)
            value = int(lit, 16) if lit.lower().startswith("0x") else int(lit, 8) if (len(lit) > 1 and lit[0] == "0") else int(lit)
            fmt = (lambda v: "0x%X" % v) if lit.lower().startswith("0x") else str
            for v in (value + 1, value - 1):
                if v < 0:
                    continue
                add(ln, "constant", line[:m.start()] + fmt(v) + suffix + line[m.end():])
        in_func = any(kind == "func" for kind, _ in blocks[ln])
        if not in_func:
            continue
        # A call statement removed: the whole statement on this line.
        m = CALL_RE.match(code)
        if m and paren_balanced(m.group(2)):
            first = re.match(r"[A-Za-z_]\w*", m.group(2).lstrip(":"))
            head = m.group(2)[:m.group(2).find("(")]
            declaration = re.match(r"^[\w:<>,*&]+\s+[\w*&]", head.strip())  # Type name(args);
            if first and first.group(0) not in KEYWORDS and not declaration and "=" not in head:
                add(ln, "call", m.group(1) + ";")
        # Returns: truth values inverted, early ones dropped.
        rm = re.search(r"\breturn\b\s*([^;]*);", code)
        if rm:
            expr = rm.group(1).strip()
            func_header = next((h for kind, h in reversed(blocks[ln]) if kind == "func"), "")
            if expr in ("true", "false", "TRUE", "FALSE"):
                flip = {"true": "false", "false": "true", "TRUE": "FALSE", "FALSE": "TRUE"}[expr]
                add(ln, "truth", line[:rm.start(1)] + flip + line[rm.start(1) + len(expr):])
            elif expr and BOOL_HEAD_RE.search(func_header.strip()) and in_innermost_func(blocks[ln]):
                s, e = rm.start(1), rm.start(1) + len(rm.group(1).rstrip())
                add(ln, "truth", line[:s] + "!(" + line[s:e] + ")" + line[e:])
            # Early: inside an if/loop/switch of its function, or after an if on its line.
            nested = False
            for kind, _ in reversed(blocks[ln]):
                if kind == "func":
                    break
                if kind == "ctl":
                    nested = True
            before_return = code[:rm.start()].strip()
            if nested or CTL_RE.match(before_return) or before_return.endswith((")", "else")):
                add(ln, "return", line[:rm.start()] + ";" + line[rm.end():])
        for bm in re.finditer(r"\bbreak\s*;", code):
            add(ln, "break", line[:bm.start()] + ";" + line[bm.end():])
    return mutants


def blank_static_asserts(masked):
    """Compile-time checks over all their lines: a change there fails the build or
    changes nothing."""
    out = list(masked)
    for m in re.finditer(r"\bstatic_assert\s*\(", masked):
        depth, k = 0, m.end() - 1
        while k < len(out):
            depth += masked[k] == "("
            depth -= masked[k] == ")"
            if depth == 0:
                break
            k += 1
        for j in range(m.start(), min(k + 1, len(out))):
            if out[j] != "\n":
                out[j] = " "
    return "".join(out)


def in_innermost_func(blocks):
    """True when the innermost function around the line is a named function (a lambda's
    return value says nothing about the truth value of the function around it)."""
    for kind, header in reversed(blocks):
        if kind == "func":
            return "[" not in header.split("\n")[-1]
    return False


# ---------------------------------------------------------------- equivalents

def read_equivalents():
    """Blocks of file:, line:, change:, why: lines, a blank line between blocks."""
    found = {}
    if not os.path.exists(EQUIVALENTS):
        return found
    block = {}
    for raw in open(EQUIVALENTS, encoding="utf-8").read().split("\n") + [""]:
        if raw.startswith("#"):
            continue
        if not raw.strip():
            if block:
                found[(block.get("file", ""), block.get("line", ""), block.get("change", ""))] = block.get("why", "")
            block = {}
            continue
        name, _, value = raw.partition(":")
        block[name.strip()] = value.strip()
    return found


# ---------------------------------------------------------------- workers

def run(cmd, cwd, timeout=None, env=None):
    return subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          errors="replace", timeout=timeout, env=env)


def tracked_files():
    r = subprocess.run(["git", "ls-files", "-co", "--exclude-standard"], cwd=ROOT, stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, text=True)
    if r.returncode == 0 and os.path.exists(os.path.join(ROOT, ".git")):
        names = r.stdout.splitlines()
    else:  # an exported tree
        names = []
        for dirpath, dirs, files in os.walk(ROOT):
            dirs[:] = [d for d in dirs if not (dirpath == ROOT and d in ("build", ".git"))]
            names.extend(os.path.relpath(os.path.join(dirpath, f), ROOT) for f in files)
    return [f for f in names if f and not f.startswith("build/") and os.path.isfile(os.path.join(ROOT, f))]


def sync_tree(dest):
    """Brings the worker's copy up to the tree's files, touching only what differs so
    the incremental build stays incremental."""
    wanted = set(tracked_files())
    for f in wanted:
        src, dst = os.path.join(ROOT, f), os.path.join(dest, f)
        if os.path.exists(dst):
            with open(src, "rb") as a, open(dst, "rb") as b:
                if a.read() == b.read():
                    continue
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copyfile(src, dst)  # stamped now, so the build sees it changed
        shutil.copymode(src, dst)
    for d in PRODUCT_DIRS + ["tests", "standin", "vjoy"]:
        for dirpath, _, names in os.walk(os.path.join(dest, d)):
            for name in names:
                rel = os.path.relpath(os.path.join(dirpath, name), dest)
                if rel not in wanted:
                    os.remove(os.path.join(dirpath, name))


class Worker:
    def __init__(self, index, jobs, lanes):
        self.index, self.jobs, self.lanes = index, jobs, lanes
        self.tree = os.path.join(WORK, "w%d" % index)
        self.env = dict(os.environ)

    def configure(self, lane):
        folder = os.path.join(self.tree, "build", lane)
        args = LANE_ARGS[lane]
        settings = " ".join(args)
        stamp = os.path.join(folder, "lane-settings")
        if os.path.exists(os.path.join(folder, "build.ninja")) and open(stamp).read().strip() == settings:
            return
        shutil.rmtree(folder, ignore_errors=True)
        r = run(["cmake", "-S", ".", "-B", "build/" + lane, "-G", "Ninja"] + args, self.tree)
        if r.returncode:
            raise SystemExit("worker %d: configuring %s failed:\n%s" % (self.index, lane, r.stdout[-3000:]))
        with open(stamp, "w") as f:
            f.write(settings + "\n")

    def prepare(self):
        os.makedirs(self.tree, exist_ok=True)
        sync_tree(self.tree)
        for lane in self.lanes:
            self.configure(lane)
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


# ---------------------------------------------------------------- the run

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


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--sample", type=int, default=0, help="try this many mutants, chosen by --seed")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--files", nargs="*", default=[], help="product files or folders (default: all)")
    ap.add_argument("--workers", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--native-only", action="store_true", help="the native lane alone: no sanitizers, no Wine")
    ap.add_argument("--list", action="store_true", help="print the mutants and stop")
    ap.add_argument("--json", default=os.path.join(WORK, "results.json"), help="where to write every result")
    ap.add_argument("--source", help="mutate this tree instead (an older commit's, say, for a before figure)")
    args = ap.parse_args()
    global ROOT
    if args.source:
        ROOT = os.path.abspath(args.source)
    files_arg = [p for item in args.files for p in re.split(r"[\s,]+", item) if p]

    all_files = product_files()
    lanes = lanes_of_files(all_files)
    files = [f for f in select(files_arg, all_files) if lanes[f]]
    mutants = []
    for f in files:
        mutants.extend(generate(f, lanes[f]))
    if args.sample and args.sample < len(mutants):
        mutants = random.Random(args.seed).sample(mutants, args.sample)
    mutants.sort(key=lambda m: (m.file, m.line, m.after))
    equivalents = read_equivalents()
    for m in mutants:
        if m.key() in equivalents:
            m.status = "equivalent"
    if not args.sample:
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
    todo = [m for m in mutants if not m.status]
    need_wine = not args.native_only and bool(todo)
    # The lanes of make test a mutant goes through until one fails on it: the native
    # tests, the same under ASan and UBSan, the Wine programs.
    worker_lanes = ["native", "asan", "win32"] if need_wine else ["native"]
    nworkers = max(1, min(args.workers, len(todo) or 1))
    cores = os.cpu_count() or 1
    jobs = max(1, cores // nworkers)
    print("mutants: %d to try (%d files) on %d workers%s" % (len(todo), len(files), nworkers,
          "" if need_wine else ", native lane only"), flush=True)

    started = time.monotonic()
    os.makedirs(WORK, exist_ok=True)
    workers = [Worker(i, jobs, worker_lanes) for i in free_worker_slots(nworkers)]
    with ThreadPoolExecutor(nworkers) as pool:
        list(pool.map(lambda w: w.prepare(), workers))
    shards, shard_seconds, serial_seconds = shard_tests(os.path.join(workers[0].tree, NATIVE_TESTS), workers[0].tree, 4)
    timeouts = {"native": max(30.0, 3 * shard_seconds + 10), "asan": max(60.0, 6 * shard_seconds + 20), "win32": 120.0}
    for lane in worker_lanes[1:]:  # an unchanged tree that fails there would kill every mutant
        if workers[0].tests(lane, shards, timeouts) != "survived":
            raise SystemExit("the %s tests fail on the unchanged tree" % lane)
    print("mutants: workers ready in %.0f s; native tests %.1f s in one run, %.1f s in %d shards" %
          (time.monotonic() - started, serial_seconds, shard_seconds, len(shards)), flush=True)

    # Whole files to a worker, so a worker rebuilds one file again and again.
    by_file = defaultdict(list)
    for m in todo:
        by_file[m.file].append(m)
    queue = sorted(by_file.values(), key=len, reverse=True)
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
    with open(args.json, "w") as f:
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


if __name__ == "__main__":
    sys.exit(main())
