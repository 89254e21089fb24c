"""The rules scripts/mutants.py plants faults by: each makes one change on one line
(a comparison flipped at its boundary, == and !=, && and ||, + and -, an integer
constant off by one, a call statement removed, a returned truth value inverted, a
break or early return dropped), seeing only code (comments and literals blanked).
Also the list of mutants judged equivalent, which are left out."""
import os
import re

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


def generate(root, file, lane):
    text = open(os.path.join(root, file), encoding="utf-8").read()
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

def read_equivalents(path):
    """Blocks of file:, line:, change:, why: lines, a blank line between blocks."""
    found = {}
    if not os.path.exists(path):
        return found
    block = {}
    for raw in open(path, encoding="utf-8").read().split("\n") + [""]:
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

