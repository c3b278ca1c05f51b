#!/usr/bin/env python3
"""The figures of a review of the tree: lines per folder, the longest
functions, platform #ifs outside the file layer and the programs' platform
files, the README's length, and the names each header of the source folders
declares at its top level with who uses each: other source files (its
callers), only the tests or benchmarks, only the header's own source files
(NAME.h and NAME*.cpp beside it), only the header's own inline code (inner),
or nothing. Rough readings (declarations and bodies that start a line, as the
tree is formatted), not a compiler's.

    scripts/tree-figures.py [ROOT] [--names]   (--names: list the own-only names)
"""
import os
import re
import sys

SOURCE_FOLDERS = ["fileio", "converter", "settings", "site", "documents", "cli", "pandoc", "app"]
USER_FOLDERS = SOURCE_FOLDERS + ["tests", "bench"]
DECLARATION = [
    re.compile(r"^(?:class|struct|union|enum(?: class)?)\s+(?:\[\[\w+\]\]\s+)?([A-Za-z_]\w*)\b(?!;)"),
    re.compile(r"^using\s+([A-Za-z_]\w*)\s*="),
    re.compile(r"^(?:inline\s+)?(?:constexpr|constinit|extern)\b[^=(;]*?\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*(?:=|;|\{)"),
    re.compile(r"^concept\s+([A-Za-z_]\w*)"),
    re.compile(r"^template\s*<[^>]*>\s*concept\s+([A-Za-z_]\w*)"),
    re.compile(r"^#define\s+([A-Za-z_]\w*)"),
    re.compile(r"^(?!return\b|if\b|for\b|while\b|switch\b|else\b|namespace\b|typedef\b)"
               r"[A-Za-z_][\w:<>,\s\*&\[\]]*?[\s\*&]([A-Za-z_]\w*)\s*\("),
]
SKIP = {"operator", "main", "Q_DECLARE_METATYPE", "Q_OBJECT"}


def files(root, folders, suffixes):
    for top in folders:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith(suffixes):
                    yield os.path.relpath(os.path.join(folder, name), root)


def declared(text):
    names = []
    for line in text.splitlines():
        if not line or line[0].isspace() or line.startswith(("//", "}", "#pragma", "#include")):
            continue
        for pattern in DECLARATION:
            match = pattern.match(line)
            if match and match.group(1) not in SKIP and match.group(1) not in names:
                names.append(match.group(1))
                break
    return names


def own_files(header):
    folder, name = os.path.split(header)
    stem = name[:-2]
    return lambda path: os.path.dirname(path) == folder and os.path.basename(path).startswith(stem) and \
        os.path.basename(path)[len(stem):len(stem) + 1] in (".", "_")


PLATFORM = re.compile(r"^\s*#\s*(?:if|ifdef|ifndef|elif)\b.*\b(?:_WIN32|_WIN64|__linux__|__APPLE__|__GLIBC__|"
                      r"__unix__|_MSC_VER|__MINGW\w*|Q_OS_\w+|SO_PEERCRED|O_TMPFILE|WIN32|NOMINMAX)\b")
BODY_START = re.compile(r"^[A-Za-z_~][^;]*\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:->.*)?$")


def folder_lines(root, texts):
    print("lines per folder (.h .cpp and the folder's CMakeLists.txt)")
    for top in USER_FOLDERS:
        total = sum(t.count("\n") for p, t in texts.items() if p.split(os.sep)[0] == top)
        cmake = os.path.join(root, top, "CMakeLists.txt")
        if os.path.exists(cmake):
            total += open(cmake, encoding="utf-8").read().count("\n")
        print(f"  {top:12} {total:6}")


def longest_functions(texts, most=12):
    lengths = []
    for path, text in texts.items():
        if path.split(os.sep)[0] not in SOURCE_FOLDERS:
            continue
        lines = text.splitlines()
        for i, line in enumerate(lines):
            if line != "{" or i == 0:
                continue
            head = i - 1
            while head > 0 and lines[head].startswith((" ", "\t")) and not BODY_START.match(lines[head].strip()):
                head -= 1
            if not BODY_START.match(lines[head]):
                continue
            end = next((j for j in range(i + 1, len(lines)) if lines[j] == "}"), None)
            if end is not None:
                name = re.findall(r"([~\w:]+)\s*\(", lines[head])
                lengths.append((end - head + 1, f"{path}:{head + 1} {name[0] if name else '?'}"))
    lengths.sort(reverse=True)
    print(f"longest functions (of {len(lengths)}; over 80 lines: {sum(1 for n, _ in lengths if n > 80)})")
    for n, where in lengths[:most]:
        print(f"  {n:5}  {where}")


def platform_ifs(texts):
    found = []
    for path, text in texts.items():
        top = path.split(os.sep)[0]
        if top not in SOURCE_FOLDERS or top == "fileio" or re.search(r"platform_\w+\.cpp$", path):
            continue
        for number, line in enumerate(text.splitlines(), 1):
            if PLATFORM.match(line):
                found.append(f"{path}:{number}: {line.strip()}")
    print(f"platform #ifs outside fileio/ and the platform files: {len(found)}")
    for line in found:
        print("  " + line)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    root = args[0] if args else os.path.join(os.path.dirname(__file__), "..")
    texts = {path: open(os.path.join(root, path), encoding="utf-8", errors="replace").read()
             for path in files(root, USER_FOLDERS, (".h", ".hpp", ".cpp"))}
    folder_lines(root, texts)
    longest_functions(texts)
    platform_ifs(texts)
    readme = os.path.join(root, "README.md")
    if os.path.exists(readme):
        print(f"README.md: {open(readme, encoding='utf-8').read().count(chr(10))} lines")
    print("names each header declares, by who uses them")
    words = {path: set(re.findall(r"[A-Za-z_]\w*", text)) for path, text in texts.items()}
    totals = [0, 0, 0, 0, 0, 0]
    print(f"{'header':40} {'names':>5} {'callers':>7} {'tests':>5} {'own':>5} {'inner':>5} {'none':>5}")
    for header in sorted(p for p in texts if p.endswith((".h", ".hpp")) and p.split(os.sep)[0] in SOURCE_FOLDERS):
        is_own = own_files(header)
        counts = [0, 0, 0, 0, 0]
        own_only = []
        for name in declared(texts[header]):
            users = [p for p, w in words.items() if name in w and not is_own(p)]
            if any(p.split(os.sep)[0] in SOURCE_FOLDERS for p in users):
                counts[0] += 1
            elif users:
                counts[1] += 1
            elif len(re.findall(r"\b%s\b" % re.escape(name), texts[header])) > 1:
                counts[3] += 1  # the header's own inline code needs it
            elif any(name in words[p] for p in texts if is_own(p) and p != header):
                counts[2] += 1
                own_only.append(name)
            else:
                counts[4] += 1
                own_only.append(name + " (unused)")
        total = sum(counts)
        for i, n in enumerate([total] + counts):
            totals[i] += n
        print(f"{header:40} {total:5} {counts[0]:7} {counts[1]:5} {counts[2]:5} {counts[3]:5} {counts[4]:5}")
        if "--names" in sys.argv and own_only:
            print("    " + ", ".join(own_only))
    print(f"{'all':40} {totals[0]:5} {totals[1]:7} {totals[2]:5} {totals[3]:5} {totals[4]:5} {totals[5]:5}")


if __name__ == "__main__":
    main()
