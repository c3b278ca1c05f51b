#!/usr/bin/env python3
"""Fragments of different schemes on one page, with numbered lines and a
#L.. target, on a host page whose rules for pre are hostile (id-level
background and colour), read in headless Chromium:

- the target line of each fragment is marked in that fragment's own colour,
  whatever the other fragments' rules, and no other line is marked;
- every character of every fragment, and each listing's box, looks as in a
  plain page of that fragment alone.

Usage: check_fragments.py CLI. Exit 77: no html5lib or no Chromium.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

browser.require()

CLI = sys.argv[1]
SOURCE = b"unit Two;\n{ the fragments }\ninterface\nconst S = 'x';\nimplementation\nend.\n"
# id prefix -> its options: two inline and two css fragments, each of another scheme.
FRAGMENTS = {
    "a-": ["--format", "inline", "--scheme", "twilight", "--line-numbers"],
    "b-": ["--format", "inline", "--scheme", "ocean", "--line-numbers"],
    "c-": ["--format", "css", "--scheme", "builtin", "--line-numbers"],
    "d-": ["--format", "css", "--scheme", "classic", "--line-numbers", "--dark-scheme", "twilight"],
}
HOSTILE = (b"<style>\nbody{background:#101010;color:#e0e0e0}\npre{background:#000;color:#0f0}\n"
           b"#content pre{background:#1e1e1e;color:#d4d4d4;padding:1em}\n#content>pre{background:#303030}\n"
           b"main pre{color:#808080}\n:target{background:#ffff00}\n</style>\n")
SELECTOR = "pre"
failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what)


def fragment(prefix):
    return subprocess.run([CLI, "--fragment", "--id-prefix", prefix, *FRAGMENTS[prefix]], input=SOURCE,
                          capture_output=True, check=True).stdout


def page(body, host=b""):
    return (b"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Fragments</title>\n" + host +
            b"</head><body><main><div id=\"content\">\n" + body + b"</div></main></body></html>\n")


def visible(listing):
    return [(ch, run["look"][:4]) for run in listing["runs"] for ch in run["text"] if not ch.isspace()]


def main():
    fragments = {prefix: fragment(prefix) for prefix in FRAGMENTS}
    shared = page(b"".join(b"<p>Listing " + p.encode() + b"</p>\n" + f + b"\n" for p, f in fragments.items()),
                  HOSTILE)
    lines = SOURCE.count(b"\n")
    for target_prefix in FRAGMENTS:
        target = f"#{target_prefix}L3"
        for dark in (False, True):
            shown = browser.looks(shared, SELECTOR, target, dark=dark)
            for (prefix, alone), listing in zip(fragments.items(), shown):
                name = f"{prefix} with {target}{' on a dark desktop' if dark else ''}"
                expected = browser.looks(page(alone), SELECTOR, target if prefix == target_prefix else "",
                                         dark=dark)[0]
                if (listing["color"], listing["background"]) != (expected["color"], expected["background"]):
                    fail(f"{name}: the listing is {listing['color']} on {listing['background']}, alone "
                         f"{expected['color']} on {expected['background']}")
                if visible(listing) != visible(expected):
                    fail(f"{name}: its characters look otherwise than alone")
                for n in range(1, lines + 1):
                    line = f"{prefix}L{n}"
                    got, want = listing["lines"].get(line), expected["lines"].get(line)
                    marked = prefix == target_prefix and n == 3
                    if got != want or (want == "rgba(0, 0, 0, 0)") == marked:
                        fail(f"{name}: line {line} has the background {got}, alone {want}")
                if prefix == target_prefix:
                    ratio = browser.contrast(listing["color"], listing["lines"][f"{prefix}L3"])
                    print(f"{name}: target line {listing['color']} on {listing['lines'][prefix + 'L3']}, "
                          f"contrast {ratio:.2f}:1")
    if failures:
        print(f"{len(failures)} failures")
        sys.exit(1)
    print(f"{len(FRAGMENTS)} fragments, {len(FRAGMENTS) * 2} targets: each fragment keeps its own look")


main()
