#!/usr/bin/env python3
"""Every method registered by name names the defaults of its C++ declaration.

C++ keeps default arguments out of a function's type, so a method registered with
`.method(REFLECTED(Cls::fn))` would get null (0, false) for every argument a script leaves out.
ClassBuilder takes the defaults after the member (`.method(REFLECTED(Cls::fn), 1.0)`); this check
reads the declarations in the headers and reports a registration that names fewer or more.

Usage: check-method-defaults.py ROOT...   (prints each problem; exit 1 when there is one)
"""
import pathlib
import re
import sys

OPEN = "([{<"
CLOSE = ")]}>"


def split_top(text):
    """Splits at commas outside brackets."""
    parts, depth, cur = [], 0, ""
    for i, c in enumerate(text):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "<" and not text[i + 1 : i + 2] in ("<", "="):
            depth += 1
        elif c == ">" and depth > 0 and text[i - 1 : i] != "-":
            depth -= 1
        if c == "," and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += c
    if cur.strip():
        parts.append(cur)
    return parts


def closing(text, start):
    """Index of the bracket closing the one at start."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return i
    return -1


def defaults_declared(params):
    return sum(1 for p in split_top(params) if re.search(r"(?<![=!<>])=(?!=)", p))


def main(roots):
    files = [p for r in roots for p in pathlib.Path(r).rglob("*") if p.suffix in (".h", ".cpp")]
    headers = {p: p.read_text(errors="replace") for p in files if p.suffix == ".h"}
    problems = []
    for path in files:
        if path.suffix != ".cpp":
            continue
        text = path.read_text(errors="replace")
        for m in re.finditer(r"\.(method|staticMethod)\(", text):
            end = closing(text, m.end() - 1)
            args = split_top(text[m.end() : end])
            if not args:
                continue
            ref = re.match(r"\s*REFLECTED\(\s*([\w:]+)\s*\)", args[0])
            if ref:
                qualified, named = ref.group(1), len(args) - 1
            else:
                if len(args) < 2:
                    continue
                target = re.search(r"&([\w:]+)", args[1])
                if not target or "static_cast" in args[1]:
                    continue
                qualified, named = target.group(1), len(args) - 2
            pieces = qualified.split("::")
            if len(pieces) < 2:
                continue
            cls, name = pieces[-2], pieces[-1]
            declared = set()
            for header in headers.values():
                if not re.search(r"\b(class|struct)\s+" + re.escape(cls) + r"\b[^;]*\{", header):
                    continue
                for d in re.finditer(r"(?<![\w.>:])" + re.escape(name) + r"\s*\(", header):
                    close = closing(header, d.end() - 1)
                    after = header[close + 1 : close + 40]
                    if close < 0 or not re.match(r"\s*(const)?\s*(noexcept)?\s*(override)?\s*(final)?\s*[;{]", after):
                        continue
                    declared.add(defaults_declared(header[d.end() : close]))
            if declared and named not in declared:
                line = text.count("\n", 0, m.start()) + 1
                want = " or ".join(str(n) for n in sorted(declared))
                problems.append(f"{path}:{line}: {qualified} declares {want} default(s); the registration names {named}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:] or ["engine", "source"]))
