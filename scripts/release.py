#!/usr/bin/env python3
"""The release zip, what a Windows user downloads.

  scripts/release.py package BUILD_DIR   writes build/release/zorvelix-<version>-win32.zip
  scripts/release.py check BUILD_DIR     unpacks it into an empty folder and checks it

The zip holds the files of SHIPPED (stripped at the link, as the win32 lane builds them),
the Japanese guide, the licence and the changelog as Windows text (UTF-8 with a byte-order
mark, CRLF), and SHA256SUMS of all of them. The same sources give the same zip, byte for
byte: entries in a fixed order, with fixed attributes and the date of the last commit
(SOURCE_DATE_EPOCH when it is set)."""
import hashlib
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import time
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "build" / "release"

# (name in the zip, VS_FIXEDFILEINFO file type: 2 a DLL, 1 an application)
SHIPPED = [("zorvelix.dll", 2), ("zorvelix-host.exe", 1)]
# (name in the zip, source in the repository)
TEXTS = [("readme.txt", "docs/readme.txt"), ("LICENSE", "LICENSE"), ("CHANGELOG.txt", "CHANGELOG.txt")]
SUMS = "SHA256SUMS"
ENTRIES = [name for name, _ in SHIPPED] + [name for name, _ in TEXTS] + [SUMS]
JAPANESE_BLOCK = "041104b0"


class Failed(Exception):
    pass


def require(ok, what):
    if not ok:
        raise Failed(what)


# ---- The one place the version is written: res/Version.h


def read_version():
    defines = dict(re.findall(r"^#define (ZV_\w+) (\S.*)$", (ROOT / "res/Version.h").read_text("utf-8"), re.M))
    number = lambda key: int(defines[key])
    text = lambda key: re.fullmatch(r'"([^"]*)"', defines[key]).group(1)
    v = {
        "numbers": (number("ZV_VERSION_MAJOR"), number("ZV_VERSION_MINOR"), number("ZV_VERSION_REVISION")),
        "suffix": text("ZV_VERSION_SUFFIX"),
        "product": text("ZV_PRODUCT_NAME"),
        "maker": text("ZV_MAKER"),
        "year": text("ZV_COPYRIGHT_YEAR"),
    }
    v["text"] = "%d.%d.%d" % v["numbers"] + v["suffix"]
    v["copyright"] = "Copyright (C) %s %s" % (v["year"], v["maker"])
    return v


def zip_path(version):
    return OUT / ("zorvelix-%s-win32.zip" % version["text"])


# ---- Writing the zip


def windows_text(source):
    text = (ROOT / source).read_text("utf-8").lstrip("\ufeff").replace("\r\n", "\n")
    return ("\ufeff" + text.replace("\n", "\r\n")).encode("utf-8")


def source_date():
    stamp = os.environ.get("SOURCE_DATE_EPOCH")
    if not stamp:
        found = subprocess.run(["git", "-C", str(ROOT), "log", "-1", "--format=%ct"], capture_output=True,
                               text=True)
        stamp = found.stdout.strip()
        if found.returncode != 0 or not stamp:
            sys.exit("release: no commit to date the zip's entries by; set SOURCE_DATE_EPOCH")
    # A zip's dates start in 1980 and count in two seconds.
    t = time.gmtime(max(int(stamp), 315532800))
    return (t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec - t.tm_sec % 2)


def package(build):
    version = read_version()
    files = [(name, (build / name).read_bytes()) for name, _ in SHIPPED]
    files += [(name, windows_text(source)) for name, source in TEXTS]
    sums = "".join("%s  %s\n" % (hashlib.sha256(data).hexdigest(), name) for name, data in files)
    files.append((SUMS, sums.encode("ascii")))
    assert [name for name, _ in files] == ENTRIES
    date = source_date()
    path = zip_path(version)
    OUT.mkdir(parents=True, exist_ok=True)
    temporary = path.with_suffix(".tmp")
    with zipfile.ZipFile(temporary, "w") as z:
        for name, data in files:
            info = zipfile.ZipInfo(name, date_time=date)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # attributes given as Unix modes: rw-r--r--, a plain file
            info.external_attr = 0o100644 << 16
            z.writestr(info, data, compresslevel=9)
    os.replace(temporary, path)
    # build/release/ holds one release: a zip an earlier version left would be taken for it.
    for stale in OUT.glob("zorvelix-*-win32.zip"):
        if stale != path:
            stale.unlink()
    return path


# ---- Reading a PE file back: headers and the VERSIONINFO resource


class PE:
    def __init__(self, data):
        self.data = data
        require(data[:2] == b"MZ", "no MZ header")
        self.nt = self.u32(0x3C)
        require(data[self.nt:self.nt + 4] == b"PE\0\0", "no PE header")
        self.machine, sections, self.timestamp, self.symbols, self.symbol_count = struct.unpack_from(
            "<HHIII", data, self.nt + 4)
        optional_size = self.u16(self.nt + 20)
        self.optional = self.nt + 24
        require(self.u16(self.optional) == 0x10B, "not PE32")
        self.checksum = self.u32(self.optional + 64)
        self.directories = self.optional + 96
        table = self.optional + optional_size
        self.sections = [struct.unpack_from("<8sIIII", data, table + 40 * i) for i in range(sections)]

    def u16(self, at):
        return struct.unpack_from("<H", self.data, at)[0]

    def u32(self, at):
        return struct.unpack_from("<I", self.data, at)[0]

    def directory(self, index):
        return struct.unpack_from("<II", self.data, self.directories + 8 * index)

    def offset(self, rva):
        for _, virtual_size, address, raw_size, raw in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw + rva - address
        raise Failed("address %#x outside the sections" % rva)

    def resource(self, type_id, name_id):
        """The data of the first language of resource type_id/name_id, or None."""
        rva, _ = self.directory(2)
        if not rva:
            return None
        base = self.offset(rva)

        def child(table, wanted):
            named, ids = struct.unpack_from("<HH", self.data, base + table + 12)
            for i in range(named + ids):
                key, target = struct.unpack_from("<II", self.data, base + table + 16 + 8 * i)
                if wanted is None or (not key & 0x80000000 and key == wanted):
                    return target
            return None

        # The type and the name lead to tables; the first language, to the data entry.
        level = 0
        for wanted in (type_id, name_id):
            target = child(level, wanted)
            if target is None or not target & 0x80000000:
                return None
            level = target & 0x7FFFFFFF
        entry = child(level, None)
        if entry is None or entry & 0x80000000:
            return None
        data_rva, size = struct.unpack_from("<II", self.data, base + entry)
        at = self.offset(data_rva)
        return self.data[at:at + size]


def version_info(block):
    """VS_VERSIONINFO: the fixed part, the string tables by name and the translations."""

    def node(at):
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        end = block.index(b"\0\0", at + 6)
        while (end - at - 6) % 2:
            end = block.index(b"\0\0", end + 1)
        key = block[at + 6:end].decode("utf-16-le")
        value = (end + 2 + 3) & ~3
        return at + length, key, kind, value, value_length

    def children(at, end):
        while at < end:
            next_at, key, kind, value, value_length = node(at)
            yield key, kind, value, value_length, next_at
            at = (next_at + 3) & ~3

    end, key, _, value, value_length = node(0)
    require(key == "VS_VERSION_INFO", "no VS_VERSION_INFO")
    fixed = struct.unpack_from("<13I", block, value)
    require(fixed[0] == 0xFEEF04BD, "no VS_FIXEDFILEINFO signature")
    info = {"fixed": fixed, "strings": {}, "translations": []}
    for key, kind, value, value_length, child_end in children((value + value_length + 3) & ~3, end):
        if key == "StringFileInfo":
            for table, _, table_value, _, table_end in children(value, child_end):
                strings = info["strings"].setdefault(table, {})
                for name, _, text, text_length, _ in children(table_value, table_end):
                    strings[name] = block[text:text + 2 * text_length].decode("utf-16-le").rstrip("\0")
        elif key == "VarFileInfo":
            for name, _, words, words_length, _ in children(value, child_end):
                if name == "Translation":
                    info["translations"] += list(struct.iter_unpack("<HH", block[words:words + words_length]))
    return info


def check_pe(name, data, file_type, version, build_paths):
    pe = PE(data)
    require(pe.machine == 0x14C, "%s: not i386" % name)
    require(pe.timestamp == 0, "%s: a link time in its header (%#x)" % (name, pe.timestamp))
    require(pe.directory(6) == (0, 0), "%s: a debug directory" % name)
    require(pe.symbols == 0 and pe.symbol_count == 0, "%s: not stripped (%d symbols)" % (name, pe.symbol_count))
    require(not any(s[0].rstrip(b"\0").startswith(b".debug") or s[0].startswith(b"/") for s in pe.sections),
            "%s: debug sections" % name)
    for path in build_paths:
        for form in (path.encode("utf-8"), path.encode("utf-16-le")):
            require(form not in data, "%s: holds the build folder %s" % (name, path))
    block = pe.resource(16, 1)
    require(block is not None, "%s: no VERSIONINFO" % name)
    info = version_info(block)
    major, minor, revision = version["numbers"]
    packed = (major << 16 | minor, revision << 16)
    fixed = info["fixed"]
    require(fixed[2:4] == packed and fixed[4:6] == packed, "%s: file or product version %r" % (name, fixed[2:6]))
    require(fixed[9] == file_type, "%s: file type %d" % (name, fixed[9]))
    require(fixed[11:13] == (0, 0), "%s: a file date in VS_FIXEDFILEINFO" % name)
    require(info["translations"] == [(0x0411, 1200)], "%s: translations %r" % (name, info["translations"]))
    strings = info["strings"].get(JAPANESE_BLOCK)
    require(strings is not None, "%s: no string table %s, only %r" % (name, JAPANESE_BLOCK, list(info["strings"])))
    want = {
        "CompanyName": version["maker"],
        "FileVersion": version["text"],
        "ProductVersion": version["text"],
        "ProductName": version["product"],
        "LegalCopyright": version["copyright"],
        "OriginalFilename": name,
    }
    for key, value in want.items():
        require(strings.get(key) == value, "%s: %s is %r, not %r" % (name, key, strings.get(key), value))
    require(strings.get("FileDescription"), "%s: no FileDescription" % name)


# ---- What the guides say


def dialog_words():
    """The menu items, dialog labels and action and timing names a user meets; the
    guides name every one. Labels of a row (arrows, ボタンNN) and plain ASCII (OK, ms) are
    left out."""
    rc = (ROOT / "res/zorvelix.rc").read_text("utf-8")
    words = re.findall(r'(?:MENUITEM|CONTROL|CAPTION) "([^"]+)"', rc)
    names = (ROOT / "ui/ActionNames.cpp").read_text("utf-8")
    words += re.findall(r'L"([^"]+)"', names)
    keep = []
    for w in words:
        if w.isascii() or re.fullmatch(r"ボタン\d+|[←→↑↓]", w) or w in keep:
            continue
        keep.append(w)
    return keep


def check_guide(name, text):
    missing = [w for w in dialog_words() if w not in text]
    require(not missing, "%s does not name: %s" % (name, " ".join(missing)))


def check_windows_text(name, data):
    require(data.startswith(b"\xef\xbb\xbf"), "%s: no byte-order mark" % name)
    require(data.count(b"\n") == data.count(b"\r\n") and data.count(b"\r") == data.count(b"\r\n"),
            "%s: a line end other than CRLF" % name)
    require(data.endswith(b"\r\n"), "%s: the last line has no end" % name)
    return data[3:].decode("utf-8").replace("\r\n", "\n")


# ---- Checking the zip as a user gets it


def wine(*args):
    return subprocess.run([str(ROOT / "scripts/wine.sh")] + [str(a) for a in args], cwd=ROOT, capture_output=True,
                          text=True, encoding="utf-8", errors="replace", timeout=180)


def windows_path(path):
    return str(path.relative_to(ROOT)).replace("/", "\\")


def run_demo(build, folder, version):
    demo = wine(build / "zorvelix_demo.exe", "--dll", windows_path(folder / "zorvelix.dll"))
    log = demo.stdout
    require(demo.returncode == 0, "the demo host's session failed (%d):\n%s%s" % (demo.returncode, log, demo.stderr))
    for line in ('IsDllLoad(1, "1.0.0") = 1', "%s by %s" % (version["text"], version["maker"]),
                 str(folder.name) + "\\zorvelix.dll", "WM_KEYDOWN", "WM_LBUTTONDOWN", "WM_RBUTTONDOWN"):
        require(line in log, "the demo host's session lacks %r:\n%s" % (line, log))
    require("warning" not in log, "the demo host warns:\n%s" % log)


def run_tray(build, folder):
    tray = wine(build / "zorvelix_traycheck.exe", windows_path(folder / "zorvelix-host.exe"))
    require(tray.returncode == 0, "zorvelix-host.exe's start and --exit failed (%d):\n%s%s" %
            (tray.returncode, tray.stdout, tray.stderr))


def check(build):
    version = read_version()
    path = zip_path(version)
    folder = OUT / "unpacked"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    with zipfile.ZipFile(path) as z:
        require(z.namelist() == ENTRIES, "entries %r, not %r" % (z.namelist(), ENTRIES))
        require(z.testzip() is None, "a damaged entry")
        date = source_date()
        for info in z.infolist():
            require(info.date_time == date, "%s dated %r, not the last commit's %r" % (info.filename, info.date_time, date))
            require(info.external_attr == 0o100644 << 16, "%s: attributes %#x" % (info.filename, info.external_attr))
        z.extractall(folder)
    sums = subprocess.run(["sha256sum", "--strict", "-c", SUMS], cwd=folder, capture_output=True, text=True)
    require(sums.returncode == 0, "SHA256SUMS does not match:\n" + sums.stdout + sums.stderr)
    listed = [line.split("  ", 1)[1] for line in (folder / SUMS).read_text("ascii").splitlines()]
    require(listed == ENTRIES[:-1], "SHA256SUMS lists %r" % listed)

    build_paths = [str(ROOT), str(build.resolve())]
    for name, file_type in SHIPPED:
        check_pe(name, (folder / name).read_bytes(), file_type, version, build_paths)
    texts = {name: check_windows_text(name, (folder / name).read_bytes()) for name, _ in TEXTS}
    check_guide("readme.txt", texts["readme.txt"])
    check_guide("README.md", (ROOT / "README.md").read_text("utf-8"))
    require(texts["LICENSE"].startswith("MIT License\n"), "LICENSE is not the MIT licence")
    require("Copyright (c) %s %s\n" % (version["year"], version["maker"]) in texts["LICENSE"],
            "LICENSE does not name %s" % version["maker"])
    newest = re.search(r"^(\d+\.\d+\.\d+\S*)", texts["CHANGELOG.txt"], re.M)
    require(newest and newest.group(1) == version["text"],
            "CHANGELOG.txt begins with %s, not %s" % (newest and newest.group(1), version["text"]))

    run_demo(build, folder, version)
    run_tray(build, folder)

    data = path.read_bytes()
    print("release: %s" % path.relative_to(ROOT))
    print("  %d bytes, SHA-256 %s" % (len(data), hashlib.sha256(data).hexdigest()))
    with zipfile.ZipFile(path) as z:
        for info in z.infolist():
            print("  %9d  %s" % (info.file_size, info.filename))


def main():
    command, build = sys.argv[1], pathlib.Path(sys.argv[2])
    try:
        if command == "package":
            print(package(build).relative_to(ROOT))
        elif command == "check":
            check(build)
        else:
            raise Failed("unknown command " + command)
    except Failed as failure:
        print("release: %s" % failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
