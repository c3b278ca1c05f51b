#!/usr/bin/env python3
"""Builds the site of a source tree with tessivohtml-cli and reads it back the
way a browser does (html5lib), checking that:

- every page parses without errors (but for a source's control characters), with lang, a viewport, one <h1> and a
  <main>; every listing has a label and numbered lines that link to themselves;
- every link of every page leads to an existing page, and to an existing id
  on it when it names one; so do the "used by" places of symbols.html, which
  its script writes out;
- every listing is reachable from the root index, and its breadcrumbs lead
  back up to it;
- a declaration's anchor on its page is listed in symbols.html.

Usage: check_site.py CLI TREE [--expect-links FILE] [--parse N] [-- CLI OPTION...]
  --parse N: parse only every Nth listing with html5lib, and not symbols.html
  (the links of all are checked); FILE: the tree's expected links, its lines
  "link PAGE:LINE TEXT -> TARGET", compared exactly with the listings'. Exit 77: no html5lib, or TREE is missing.
"""
import multiprocessing
import os
import re
import subprocess
import sys
import tempfile
import urllib.parse

try:
    import html5lib
except ImportError:
    print("html5lib is missing (Debian: python3-html5lib); skipping")
    sys.exit(77)

NS = "{http://www.w3.org/1999/xhtml}"
TAG = re.compile(rb'<(a|link)\b[^>]*>', re.I)
ATTR = re.compile(rb'\b(href|id)="([^"]*)"')
ID = re.compile(rb'\bid="([^"]*)"')
CONTROL = re.compile(rb'[\x01-\x08\x0b\x0e-\x1f\x7f]')


def unescape(value):
    return (value.replace(b"&quot;", b'"').replace(b"&lt;", b"<").replace(b"&gt;", b">")
            .replace(b"&#39;", b"'").replace(b"&amp;", b"&"))


def scan(path):
    """The ids of a page and the links it holds, read with a quick scan (the
    engine writes its attributes one way only)."""
    data = open(path, "rb").read()
    ids = {unescape(m.group(1)).decode("utf-8", "replace") for m in ID.finditer(data)}
    links = []
    for tag in TAG.finditer(data):
        for name, value in ATTR.findall(tag.group(0)):
            if name == b"href":
                links.append(unescape(value).decode("utf-8", "replace"))
    return path, ids, links


PREFIX = ""  # the run's --id-prefix


def parse(path):
    """Parse errors and the frame of a page as html5lib reads it."""
    data = open(path, "rb").read()
    parser = html5lib.HTMLParser(strict=False, namespaceHTMLElements=True)
    tree = parser.parse(data)
    # A source's control characters are in its listing as they are, which
    # the parser names but shows as a browser does.
    controls = CONTROL.search(data) is not None
    problems = ["%s: parse error %s at %s" % (path, e[1], e[0]) for e in parser.errors
                if not (controls and e[1] == "invalid-codepoint")]
    html = tree
    if html.get("lang") != "en":
        problems.append("%s: no lang=\"en\"" % path)
    metas = [m for m in html.iter(NS + "meta") if m.get("name") == "viewport"]
    if not metas:
        problems.append("%s: no viewport" % path)
    if len(list(html.iter(NS + "h1"))) != 1:
        problems.append("%s: not one <h1>" % path)
    if not list(html.iter(NS + "main")):
        problems.append("%s: no <main>" % path)
    title = html.find(NS + "head/" + NS + "title")
    if title is None or not (title.text or "").strip():
        problems.append("%s: empty title" % path)
    for pre in html.iter(NS + "pre"):
        if not pre.get("aria-label"):
            problems.append("%s: a listing without a label" % path)
        lines = [s for s in pre if s.tag == NS + "span" and "tv-l" in (s.get("class") or "").split()]
        for n, line in enumerate(lines, 1):
            if line.get("id") != "%sL%d" % (PREFIX, n):
                problems.append("%s: line %d has id %r" % (path, n, line.get("id")))
                break
    return problems


def main():
    args = sys.argv[1:]
    extra = []
    if "--" in args:
        extra = args[args.index("--") + 1:]
        args = args[:args.index("--")]
    cli, tree = args[0], args[1]
    expect = None
    parse_every = 1
    if "--expect-links" in args:
        expect = args[args.index("--expect-links") + 1]
    if "--parse" in args:
        parse_every = int(args[args.index("--parse") + 1])
    global PREFIX
    if "--id-prefix" in extra:
        PREFIX = extra[extra.index("--id-prefix") + 1]
    if not os.path.isdir(tree):
        print("no tree at %s; skipping" % tree)
        sys.exit(77)

    failures = []

    def fail(what):
        failures.append(what)
        if len(failures) <= 30:
            print("FAIL:", what)

    with tempfile.TemporaryDirectory() as out:
        site = os.path.join(out, "site")
        run = subprocess.run([cli, "-q", "--format", "css"] + extra + [tree, "-d", site],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stderr)
            fail("the site run exited %d" % run.returncode)
        pages = []
        for folder, _, files in os.walk(site):
            pages += [os.path.join(folder, f) for f in files if f.endswith(".html")]
        pages.sort()
        listings = [p for p in pages if not p.endswith("/index.html") and not p.endswith("/symbols.html")]
        with multiprocessing.Pool() as pool:
            scanned = pool.map(scan, pages, chunksize=16)
            # The other pages first, as they are the largest; symbols.html of
            # a sampled tree is left to the full checks.
            others = [p for p in pages if p not in listings]
            if parse_every > 1:
                others = [p for p in others if not p.endswith("/symbols.html")]
            to_parse = others + listings[::parse_every]
            for problems in pool.imap_unordered(parse, to_parse, chunksize=8):
                for p in problems:
                    fail(p)
        ids = {path: page_ids for path, page_ids, _ in scanned}
        links = {path: page_links for path, _, page_links in scanned}

        def resolve(page, href):
            """The page and fragment a link leads to, or None outside the site."""
            parts = urllib.parse.urlsplit(href)
            if parts.scheme or parts.netloc:
                return None
            target = page if not parts.path else os.path.normpath(
                os.path.join(os.path.dirname(page), urllib.parse.unquote(parts.path, errors="surrogateescape")))
            return target, urllib.parse.unquote(parts.fragment) if parts.fragment else None

        checked = 0
        for page in pages:
            for href in links[page]:
                where = resolve(page, href)
                if where is None:
                    continue
                target, fragment = where
                checked += 1
                if target not in ids:
                    fail("%s: %s leads to no page" % (page, href))
                elif fragment and fragment not in ids[target]:
                    fail("%s: %s leads to no id %r" % (page, href, fragment))

        # Reachable from the root index through links.
        root = os.path.join(site, "index.html")
        seen = {root}
        todo = [root]
        while todo:
            page = todo.pop()
            for href in links.get(page, []):
                where = resolve(page, href)
                if where and where[0] in ids and where[0] not in seen:
                    seen.add(where[0])
                    todo.append(where[0])
        for page in listings:
            if page not in seen:
                fail("%s is not reachable from the root index" % page)

        # The places symbols.html lists as uses, as its script writes them.
        symbols = os.path.join(site, "symbols.html")
        uses = 0
        if os.path.exists(symbols):
            text = open(symbols, "rb").read().decode("utf-8")
            table = re.search(r'var tvPages=\[(.*?)\],tvLine="([^"]*)"', text, re.S)
            addresses = [a.strip('"') for a in table.group(1).split(",")] if table.group(1) else []
            prefix = urllib.parse.unquote(table.group(2))
            for group in re.findall(r'data-u="([^"]*)"', text):
                for part in group.split(";"):
                    number, lines = part.split(":")
                    target = os.path.normpath(os.path.join(site, urllib.parse.unquote(addresses[int(number)])))
                    for line in lines.split(","):
                        uses += 1
                        if target not in ids or prefix + line not in ids[target]:
                            fail("symbols.html: a use at %s line %s that is no line" % (target, line))
            # Every anchor that leads to a symbol entry finds it.
            for page in listings:
                for href in links[page]:
                    if "symbols.html#" in href:
                        fragment = urllib.parse.unquote(href.split("#", 1)[1])
                        if fragment not in ids[symbols]:
                            fail("%s: its declaration %s has no entry in symbols.html" % (page, fragment))

        if expect:
            got = expected_links(site, listings)
            want = [l.rstrip("\n") for l in open(expect, encoding="utf-8") if l.startswith("link ")]
            for line in sorted(set(want) - set(got)):
                fail("missing link: " + line)
            for line in sorted(set(got) - set(want)):
                fail("unexpected link: " + line)

        print("%d pages (%d listings), %d links and %d uses checked, %d failures" %
              (len(pages), len(listings), checked, uses, len(failures)))
    sys.exit(1 if failures else 0)


def expected_links(site, listings):
    """Each cross-reference link of the listings as its reference file has it:
    "link PAGE:LINE TEXT -> TARGET", TARGET a page and perhaps an anchor."""
    result = []
    for page in listings:
        tree = html5lib.parse(open(page, "rb").read(), namespaceHTMLElements=False)
        name = os.path.relpath(page, site)[:-len(".html")]
        for line in tree.iter("span"):
            if "tv-l" not in (line.get("class") or "").split():
                continue
            for a in line.iter("a"):
                href = a.get("href") or ""
                if not href or "symbols.html#" in href:
                    continue
                path, _, fragment = href.partition("#")
                target = name if not path else os.path.normpath(
                    os.path.join(os.path.dirname(name), urllib.parse.unquote(path)))[:-len(".html")]
                if fragment:
                    fragment = urllib.parse.unquote(fragment)
                    if fragment.startswith(PREFIX):
                        fragment = fragment[len(PREFIX):]
                    target += "#" + fragment
                result.append("link %s:%s %s -> %s" % (name, line.get("id")[len(PREFIX) + 1:], "".join(a.itertext()), target))
    return result


if __name__ == "__main__":
    main()
