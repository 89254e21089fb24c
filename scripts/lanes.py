#!/usr/bin/env python3
"""What each lane builds and with which flags, as CMake wrote it in the lane's
compile_commands.json when it configured the lane's build folder.

    scripts/lanes.py windows-sources [BUILD]

prints the product library's sources that only the Windows build compiles (the win32
lane's and not the native lane's, from BUILD/win32 and BUILD/native, default build/),
one a line: the file, a tab, then its -D, -I and -std flags.
"""
import json
import os
import re
import shlex
import shutil
import subprocess
import sys

PRODUCT_DIRS = ["base", "mapping", "input", "engine", "plugin", "ui", "wnd", "tray"]
# How scripts/build.sh configures each lane the tools build.
LANE_ARGS = {
    "native": ["-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
    "asan": ["-DCMAKE_BUILD_TYPE=Debug", "-DZV_SANITIZE=address,undefined", "-DCMAKE_C_COMPILER=clang",
             "-DCMAKE_CXX_COMPILER=clang++"],
    "win32": ["-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake"],
}
PRODUCT_LIBRARY = "zvcore"


def compile_commands(folder, root):
    """Every compile of the build folder: (source relative to root, its arguments, its
    target). The target is the folder CMake puts the object in: CMakeFiles/<target>.dir/."""
    path = os.path.join(folder, "compile_commands.json")
    if not os.path.exists(path):
        raise SystemExit("%s is missing: configure the lane first (scripts/build.sh)" % path)
    entries = []
    for entry in json.load(open(path, encoding="utf-8")):
        args = entry.get("arguments") or shlex.split(entry["command"])
        source = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
        out = args[args.index("-o") + 1] if "-o" in args else ""
        m = re.search(r"CMakeFiles/([^/]+)\.dir/", out)
        entries.append((source, args, m.group(1) if m else ""))
    return entries


def configured(root, lane, folder, keep=False):
    """The lane configured from root in folder, with its compile commands; with keep, a
    folder configured so already is left as it is (its build re-runs CMake when needed)."""
    settings = " ".join([root] + LANE_ARGS[lane])
    stamp = os.path.join(folder, "lane-settings")
    same = os.path.exists(stamp) and open(stamp).read().strip() == settings
    if keep and same and os.path.exists(os.path.join(folder, "build.ninja")):
        return folder
    if not same:
        shutil.rmtree(folder, ignore_errors=True)
    r = subprocess.run(["cmake", "-S", root, "-B", folder, "-G", "Ninja", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"] +
                       LANE_ARGS[lane], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    if r.returncode:
        raise SystemExit("configuring the %s lane in %s failed:\n%s" % (lane, folder, r.stdout[-3000:]))
    with open(stamp, "w") as f:
        f.write(settings + "\n")
    return folder


def product_files(root):
    files = []
    for d in PRODUCT_DIRS:
        for dirpath, _, names in os.walk(os.path.join(root, d)):
            for name in sorted(names):
                if name.endswith((".cpp", ".h")):
                    files.append(os.path.relpath(os.path.join(dirpath, name), root))
    return sorted(files)


def lanes_of_files(root, files, native_folder, win32_folder):
    """Which lane builds each file: 'native' (the core, also built for Windows),
    'wine' (Windows only), or None (built by neither). A header goes with the sources
    that include it."""
    product = set(files)
    core = {s for s, _, _ in compile_commands(native_folder, root) if s in product}
    windows = {s for s, _, _ in compile_commands(win32_folder, root) if s in product} - core
    includes = {}
    for f in files:
        text = open(os.path.join(root, f), encoding="utf-8", errors="replace").read()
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


def windows_sources(root, build):
    """The product library's sources only the win32 lane compiles, with the flags that
    lane gives each: its definitions, include folders and language standard."""
    native = {s for s, _, t in compile_commands(os.path.join(build, "native"), root) if t == PRODUCT_LIBRARY}
    found = []
    for source, args, target in compile_commands(os.path.join(build, "win32"), root):
        if target == PRODUCT_LIBRARY and source not in native:
            flags = [a for a in args if a.startswith(("-D", "-I", "-std="))]
            found.append((source, flags))
    return sorted(found)


def main(argv):
    if len(argv) < 2 or argv[1] != "windows-sources":
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(argv[2]) if len(argv) > 2 else os.path.join(root, "build")
    for source, flags in windows_sources(root, build):
        print("%s\t%s" % (source, " ".join(shlex.quote(f) for f in flags)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
