#!/usr/bin/env python3
"""Keeps the tree's includes by folder and each target's exported headers to
those other folders include. Safe to run again (after a merge, say):

    scripts/include-by-folder.py [ROOT]

1. Every quoted include of a header of another source folder is spelt by
   folder ("converter/tessivohtml.h"); a folder's own headers stay bare
   names. Tests and benchmarks include every source header by folder.
2. In each source folder's CMakeLists.txt, every target that owns headers
   other folders include gets one line
       tessivo_public_headers(TARGET header.h ...)
   (cmake/publicheaders.cmake): those headers, and the headers of its own
   that they include, are all the target exports.
Prints what it changed.
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
SOURCE_FOLDERS = ["fileio", "converter", "settings", "site", "documents", "cli", "pandoc", "app", "app/widgets"]
USER_FOLDERS = ["tests", "bench"]
INCLUDE = re.compile(r'^(\s*#\s*include\s+)"([^"]+)"', re.M)
TARGET = re.compile(r"add_library\(\s*([\w${}]+)\s+(?:STATIC|MODULE|SHARED|OBJECT)?([^)]*)\)", re.S)
EXPORT_LINE = re.compile(r"^tessivo_public_headers\(\s*(\S+)[^)]*\)\n", re.M)
OLD_EXPORT = re.compile(r"^target_include_directories\(\s*(\S+)\s+PUBLIC\s+\$\{CMAKE_CURRENT_SOURCE_DIR\}\s*([^)]*)\)\n", re.M)


def rel(path):
    return os.path.relpath(path, ROOT)


def source_headers():
    """header name -> its folder, for every header of the source folders."""
    owner = {}
    for folder in SOURCE_FOLDERS:
        for name in sorted(os.listdir(os.path.join(ROOT, folder))):
            if name.endswith(".h"):
                if name in owner:
                    raise SystemExit(f"two headers named {name}: {owner[name]} and {folder}")
                owner[name] = folder
    return owner


def files_of(folder, recursive):
    top = os.path.join(ROOT, folder)
    for here, dirs, names in os.walk(top):
        if not recursive:
            dirs[:] = []
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                yield os.path.join(here, name)


def folder_of_header(target, owner):
    """The folder of the source header an include names, or None."""
    name = os.path.basename(target)
    folder = owner.get(name)
    if folder is None:
        return None
    if "/" in target and target != f"{folder}/{name}":
        return None  # some other file of that name
    return folder


def rewrite_includes(owner):
    changed = []
    units = [(f, rel(os.path.dirname(p)), p) for f in SOURCE_FOLDERS for p in files_of(f, False)]
    units += [(f, None, p) for f in USER_FOLDERS for p in files_of(f, True)]
    for _, here, path in units:
        text = open(path, encoding="utf-8").read()

        def spell(m):
            target = m.group(2)
            if here is None and os.path.exists(os.path.join(os.path.dirname(path), target)):
                return m.group(0)  # a test's own header beside it
            folder = folder_of_header(target, owner)
            if folder is None:
                return m.group(0)
            name = os.path.basename(target)
            wanted = name if folder == here else f"{folder}/{name}"
            return f'{m.group(1)}"{wanted}"'

        new = INCLUDE.sub(spell, text)
        if new != text:
            open(path, "w", encoding="utf-8").write(new)
            changed.append(rel(path))
    return changed


def includes_of(path):
    return [os.path.basename(t) for t in INCLUDE.findall(open(path, encoding="utf-8").read()) for t in [t[1]]]


def public_headers(owner):
    """folder -> the headers other source folders include, with the headers
    of their own folder those include in turn."""
    wanted = {}
    for folder in SOURCE_FOLDERS:
        for path in files_of(folder, False):
            for name in includes_of(path):
                if name in owner and owner[name] != folder:
                    wanted.setdefault(owner[name], set()).add(name)
    for folder, names in wanted.items():
        todo = list(names)
        while todo:
            name = todo.pop()
            for inner in includes_of(os.path.join(ROOT, folder, name)):
                if owner.get(inner) == folder and inner not in names:
                    names.add(inner)
                    todo.append(inner)
    return wanted


def update_cmake(wanted):
    changed = []
    for folder in SOURCE_FOLDERS:
        names = wanted.get(folder, set())
        path = os.path.join(ROOT, folder, "CMakeLists.txt")
        text = open(path, encoding="utf-8").read()
        targets = {}
        for m in TARGET.finditer(text):
            for name in re.findall(r"[\w.]+\.h\b", m.group(2)):
                targets.setdefault(m.group(1), []).append(name)
        # Headers a target's source list leaves out go with the folder's first target.
        listed = {n for hs in targets.values() for n in hs}
        first = next(iter(targets), None)
        exports = {}
        for name in sorted(names):
            target = next((t for t, hs in targets.items() if name in hs), first)
            exports.setdefault(target, []).append(name)
        new = EXPORT_LINE.sub("", text)
        # The whole folder as a public include path: what the exports replace.
        new = OLD_EXPORT.sub(lambda m: f"target_include_directories({m.group(1)} {m.group(2).strip()})\n"
                             if m.group(2).strip() else "", new)
        for target, headers in exports.items():
            line = f"tessivo_public_headers({target} {' '.join(headers)})\n"
            # After the target's own block: its add_library and the lines that follow it.
            m = re.search(r"add_library\(\s*" + re.escape(target) + r"\b[^)]*\)\n", new, re.S)
            at = m.end()
            while True:
                nxt = re.match(r"(?:target_\w+|set_target_properties)\(\s*" + re.escape(target) + r"\b[^)]*\)\n", new[at:], re.S)
                if not nxt:
                    break
                at += nxt.end()
            new = new[:at] + line + new[at:]
        if not listed.issuperset(names):
            print(f"note: {folder}: {sorted(set(names) - listed)} in no target's source list")
        if new != text:
            open(path, "w", encoding="utf-8").write(new)
            changed.append(rel(path))
    return changed


def main():
    owner = source_headers()
    for path in rewrite_includes(owner):
        print("includes:", path)
    for path in update_cmake(public_headers(owner)):
        print("exports:", path)


if __name__ == "__main__":
    main()
