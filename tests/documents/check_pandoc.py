#!/usr/bin/env python3
"""tessivohtml-pandoc run by pandoc itself:

- pandoc doc.md --filter tessivohtml-pandoc -s -o doc.html: each Pascal block
  (pascal, delphi, objectpascal, fpc in any case; in lists, quotes, notes) is
  a listing whose text (html5lib) is the block's, the other blocks are
  pandoc's own, the one style is in the document once, and Chromium shows
  each listing as a plain page of its text (the metadata's scheme, numbered
  lines from the metadata or a block's numberLines);
- without -s, and with -H (which replaces header-includes), the style is
  still there;
- other output formats get the document unchanged; a bad metadata value fails
  pandoc's run with the filter's message.

Usage: check_pandoc.py FILTER CLI. Exit 77: no pandoc, html5lib or Chromium.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

browser.require("pandoc")
PANDOC = shutil.which("pandoc")
html5lib = browser.html5lib

FILTER, CLI = sys.argv[1], sys.argv[2]
NS = browser.NS
HERE = os.path.dirname(os.path.abspath(__file__))
failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what)


with open(os.path.join(HERE, "..", "formats", "reference", "modern.pas"), encoding="utf-8") as f:
    MODERN = f.read()
FENCE = "`" * 8
DOCUMENT = f"""---
title: Notes
---

# Pascal in a document

{FENCE} pascal
{MODERN}{FENCE}

> A quote:
>
> {FENCE} Delphi
> program Quoted; begin WriteLn('<q> & "r"') end.
> {FENCE}

- A list item:

  {FENCE} {{#listed .objectpascal .numberLines}}
  var
    i: Integer;
  {FENCE}

A note.[^1]

[^1]: With code:

    {FENCE} fpc
    {{$mode objfpc}}{{$H+}}
    {FENCE}

{FENCE} python
print("not Pascal")
{FENCE}
"""


def pandoc(*args, document=DOCUMENT, check=True):
    env = dict(os.environ, PATH=os.path.dirname(os.path.abspath(FILTER)) + os.pathsep + os.environ["PATH"])
    result = subprocess.run([PANDOC, "-f", "markdown", *args], input=document.encode(), capture_output=True, env=env)
    if check and result.returncode != 0:
        raise RuntimeError(f"pandoc {args}: {result.stderr.decode(errors='replace')}")
    return result


def pascal_texts():
    """The Pascal blocks' texts as pandoc reads them, in document order."""
    ast = json.loads(pandoc("-t", "json").stdout)
    texts = []

    def walk(value):
        if isinstance(value, dict):
            if value.get("t") == "CodeBlock":
                classes = [c.lower() for c in value["c"][0][1]]
                if set(classes) & {"pascal", "delphi", "objectpascal", "fpc"}:
                    texts.append(value["c"][1])
                return
            for v in value.values():
                walk(v)
        elif isinstance(value, list):
            for v in value:
                walk(v)
    walk(ast["blocks"])
    return texts


def listings(page):
    tree = html5lib.parse(page, namespaceHTMLElements=True)
    return [p for p in tree.iter(NS + "pre") if "tv" in (p.get("class") or "").split() or
            "tv-s" in (p.get("class") or "") or (p.get("style") or "").startswith("color:#")]


def check_page(name, page, texts, scheme, numbered):
    shown = listings(page)
    if [browser.text_of(p) for p in shown] != texts:
        fail(f"{name}: {len(shown)} listings for {len(texts)} Pascal blocks, or their texts differ")
    if page.count(b"<style>\n.tv-s") + page.count(b"<style>\npre.tv.tv-s") != 1:
        fail(f"{name}: not one style of the listings")
    if b'class="sourceCode python"' not in page:
        fail(f"{name}: the Python block is not pandoc's own")
    for listing, lines in zip(shown, numbered):
        has_lines = any((e.get("id") or "").endswith("-L1") for e in listing.iter())
        if has_lines != lines:
            fail(f"{name}: a listing {'without' if lines else 'with'} numbered lines")
    for fault in browser.compare(browser.looks(page, 'pre[class~="tv"], pre[class*="tv-s"], pre[style^="color:#"]'),
                                 browser.looks(browser.reference_page(CLI, texts, scheme), "pre")):
        fail(f"{name}: {fault}")


def main():
    texts = pascal_texts()
    if len(texts) != 4:
        fail(f"pandoc reads {len(texts)} Pascal blocks, not 4")
    with tempfile.TemporaryDirectory(prefix="tessivo-pandoc-") as work:
        header = os.path.join(work, "header.html")
        with open(header, "w") as f:
            f.write('<meta name="x-header" content="kept">\n')
        cases = {
            "-s": (["-s"], "builtin", [False, False, True, False]),
            "-s, ocean, numbered, inline": (["-s", "-M", "tessivohtml-scheme=ocean", "-M", "tessivohtml-line-numbers=true",
                                             "-M", "tessivohtml-format=inline"], "ocean", [True] * 4),
            "no -s": ([], "builtin", [False, False, True, False]),
            "-s -H": (["-s", "-H", header], "builtin", [False, False, True, False]),
        }
        for name, (args, scheme, numbered) in cases.items():
            page = pandoc("--filter", FILTER, "-t", "html5", *args).stdout
            check_page(name, page, texts, scheme, numbered)
            if "-H" in args and b'name="x-header"' not in page:
                fail(f"{name}: the header file is lost")
    # Other formats: the filter hands the document back as it came.
    for output in ("latex", "markdown", "docx"):
        plain = pandoc("-t", output).stdout
        filtered = pandoc("--filter", FILTER, "-t", output).stdout
        if output != "docx" and filtered != plain:
            fail(f"-t {output}: the filter changed the document")
    refused = pandoc("--filter", FILTER, "-M", "tessivohtml-scheme=nosuch", check=False)
    if refused.returncode == 0 or b'tessivohtml-pandoc: Unknown scheme "nosuch"' not in refused.stderr:
        fail(f"a bad scheme: exit {refused.returncode}, {refused.stderr.decode(errors='replace')!r}")
    if failures:
        print(f"{len(failures)} failures")
        sys.exit(1)
    print(f"{len(texts)} Pascal blocks through pandoc {len(cases)} ways: listings with their texts and looks")


main()
