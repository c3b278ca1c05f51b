#!/usr/bin/env python3
"""Reports include cycles between the source folders.

Every quoted include of a source file is resolved to the file it names (by
folder, "converter/tessivohtml.h", or by bare name within the including
folder), and so to that file's folder (app/widgets is a folder of its own). The folders then form a graph; any
cycle in it means a folder reaches back into one that uses it. Exits 1 and
names the files on the cycle's edges when there is one, 0 otherwise.
"""
import os
import re
import sys

SOURCE_FOLDERS = ["fileio", "converter", "settings", "site", "documents", "cli",
                  "pandoc", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def source_files(root):
    for top in SOURCE_FOLDERS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith((".h", ".hpp", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, name), root)


def resolve(root, including, target, by_name):
    """The tree file a quoted include names, or None for an outside header."""
    here = os.path.dirname(including)
    for candidate in (os.path.join(here, target), target):
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    matches = by_name.get(os.path.basename(target), [])
    return matches[0] if len(matches) == 1 else None


def top_folder(path):
    return os.path.dirname(path)


def folder_edges(root):
    files = list(source_files(root))
    by_name = {}
    for path in files:
        by_name.setdefault(os.path.basename(path), []).append(path)
    edges = {}
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8") as source:
            text = source.read()
        for target in INCLUDE.findall(text):
            resolved = resolve(root, path, target, by_name)
            if resolved is None:
                continue
            src, dst = top_folder(path), top_folder(resolved)
            if src != dst:
                edges.setdefault((src, dst), []).append(f"{path} -> {resolved}")
    return edges


def find_cycles(edges):
    graph = {}
    for src, dst in edges:
        graph.setdefault(src, set()).add(dst)
    cycles, seen = [], set()

    def walk(node, path):
        for succ in sorted(graph.get(node, ())):
            if succ in path:
                cycle = path[path.index(succ):] + [succ]
                key = frozenset(cycle)
                if key not in seen:
                    seen.add(key)
                    cycles.append(cycle)
            else:
                walk(succ, path + [succ])

    for start in sorted(graph):
        walk(start, [start])
    return cycles


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    edges = folder_edges(root)
    cycles = find_cycles(edges)
    for cycle in cycles:
        print("include cycle: " + " -> ".join(cycle))
        for src, dst in zip(cycle, cycle[1:]):
            for line in edges[(src, dst)][:3]:
                print("    " + line)
    return 1 if cycles else 0


if __name__ == "__main__":
    sys.exit(main())
