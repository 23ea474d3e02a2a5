#!/usr/bin/env python3
"""Checks the floors of the source tree.

Floors, bottom up: base (app/Seams) -> data -> text, office -> subsystem cores
-> widgets -> subsystem ui/ -> shell -> programs (app/main.cpp, cli). A file
may include headers of its own floor and the floors below it, never above.
No QSql in shell/, widgets/ or any ui/ folder: SQL belongs to the cores.

Known offenders wait in tools/layering-exceptions.txt, one per line
("FILE -> HEADER" or "FILE -> QSql"). A new offender fails the check, and so
does a listed one that is gone (take it off the list).

    python3 tools/check_layers.py [SOURCE_DIR]
"""
import os
import re
import sys

SUBSYSTEMS = {"admin", "energy", "equipment", "spareparts", "maintenance", "metering", "documents"}


def floor(path):
    """Floor of a file or header given relative to src/ (None: not ours)."""
    parts = path.split("/")
    top = parts[0]
    if top == "app":
        return 0 if parts[-1].startswith("Seams") else 7
    if top == "data":
        return 1
    if top in ("text", "office"):
        return 2
    if top in SUBSYSTEMS:
        return 5 if "ui" in parts[1:-1] else 3
    if top == "widgets":
        return 4
    if top == "shell":
        return 6
    if top == "cli":
        return 7
    return None


def sql_free(path):
    parts = path.split("/")
    return parts[0] in ("shell", "widgets") or "ui" in parts[1:-1]


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
QSQL = re.compile(r"\bQSql\w*")


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    src = os.path.join(root, "src")
    found = set()
    for dirpath, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            mine = floor(rel)
            if mine is None:
                continue
            text = open(full, encoding="utf-8").read()
            for header in INCLUDE.findall(text):
                theirs = floor(header)
                if theirs is not None and theirs > mine and os.path.exists(os.path.join(src, header)):
                    found.add(f"src/{rel} -> {header}")
            if sql_free(rel) and QSQL.search(text):
                found.add(f"src/{rel} -> QSql")
    listed = set()
    exceptions = os.path.join(root, "tools", "layering-exceptions.txt")
    if os.path.exists(exceptions):
        for line in open(exceptions, encoding="utf-8"):
            line = line.split("#", 1)[0].strip()
            if line:
                listed.add(line)
    new = sorted(found - listed)
    gone = sorted(listed - found)
    for f in new:
        print(f"climbs a floor or uses SQL above the cores: {f}")
    for f in gone:
        print(f"fixed, take it off tools/layering-exceptions.txt: {f}")
    return 1 if new or gone else 0


if __name__ == "__main__":
    sys.exit(main())
