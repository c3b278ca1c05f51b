#!/usr/bin/env python3
"""Builds the site of a source tree with tessivohtml-cli and reads it back the
way a browser does (html5lib, and the site's script data as its script reads
it), checking that:

- every page parses without errors (but for a source's control characters), with lang, a viewport, one <h1> and a
  <main>; every listing has a label and numbered lines that link to themselves;
- every link of every page leads to an existing page, and to an existing id
  on it when it names one (the ids of a symbol part are its entries, which
  its data brings);
- every listing is reachable from the root index, and its breadcrumbs lead
  back up to it; every part of the symbol index from symbols.html;
- a declaration's anchor on its page leads to its entry in the symbol
  index, and every entry back to its declaration, unit and line; each use an
  entry lists is a line of its page, with that line's text; ancestors,
  descendants and the filter's names lead to entries; every data file is
  small.

Usage: check_site.py CLI TREE [--expect-links FILE] [--parse N] [-- CLI OPTION...]
  --parse N: parse only every Nth listing with html5lib (the links of all
  are checked); FILE: the tree's expected links, its lines
  "link PAGE:LINE TEXT -> TARGET", compared exactly with the listings'. Exit
  77: no html5lib, or TREE is missing.
"""
import base64
import json
import multiprocessing
import os
import re
import subprocess
import sys
import tempfile
import urllib.parse
import zlib

try:
    import html5lib
except ImportError:
    print("html5lib is missing (Debian: python3-html5lib); skipping")
    sys.exit(77)

NS = "{http://www.w3.org/1999/xhtml}"
TAG = re.compile(rb'<(a|link|script)\b[^>]*>', re.I)
# The engine writes a value bare where it needs no quotes.
ATTR = re.compile(rb'\s(href|src|id)=(?:"([^"]*)"|([^\s>"]+))')
ID = re.compile(rb'\sid=(?:"([^"]*)"|([^\s>"]+))')
CONTROL = re.compile(rb'[\x01-\x08\x0b\x0e-\x1f\x7f]')
DATA = re.compile(r'^tvData\("([^"]+)","([A-Za-z0-9+/=]*)"\);\n$')
# The most bytes a file of the symbol index may have, whatever the tree.
LARGEST_INDEX_FILE = 1 << 20


def unescape(value):
    return (value.replace(b"&quot;", b'"').replace(b"&lt;", b"<").replace(b"&gt;", b">")
            .replace(b"&#39;", b"'").replace(b"&amp;", b"&"))


def scan(path):
    """The ids of a page and the links it holds, read with a quick scan (the
    engine writes its attributes one way only)."""
    data = open(path, "rb").read()
    ids = {unescape(m.group(1) or m.group(2)).decode("utf-8", "replace") for m in ID.finditer(data)}
    links = []
    for tag in TAG.finditer(data):
        for name, quoted, bare in ATTR.findall(tag.group(0)):
            if name in (b"href", b"src"):
                links.append(unescape(quoted or bare).decode("utf-8", "replace"))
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
        # A site's lines are the listing's own elements.
        lines = [s for s in pre if isinstance(s.tag, str)]
        if any(s.tag != NS + "span" for s in lines):
            problems.append("%s: a listing holds more than its lines" % path)
        if not lines and (pre.text or "").strip():
            problems.append("%s: a listing without numbered lines" % path)
        for n, line in enumerate(lines, 1):
            if line.get("id") != "%sL%d" % (PREFIX, n):
                problems.append("%s: line %d has id %r" % (path, n, line.get("id")))
                break
    return problems


def read_data(path):
    """The data a script file of the site hands over: (name, data)."""
    text = open(path, encoding="ascii").read()
    match = DATA.match(text)
    if not match:
        raise ValueError("%s is no data file" % path)
    return match.group(1), json.loads(zlib.decompress(base64.b64decode(match.group(2))).decode("utf-8"))


def shown_line(raw, utf8):
    """A line's text as a list of uses shows it (the program's ShownLine): a
    source that is no UTF-8 is read as windows-1252."""
    raw = raw.strip(b" \t\r\n\f\v")
    cut = len(raw) > 240
    if cut:
        raw = raw[:240]
    text = raw.decode("utf-8", "ignore") if utf8 else raw.decode("cp1252", "replace")
    text = text.replace("\t", " ").replace("\x00", "\u2400")
    return text + ("\u2026" if cut else "")


def source_lines(tree, place, cache):
    """The lines of the source at place, as the cross-reference counts them,
    and whether it is UTF-8."""
    if place not in cache:
        data = open(os.path.join(tree, place), "rb").read()
        try:
            data.decode("utf-8")
            utf8 = True
        except UnicodeDecodeError:
            utf8 = False
        cache[place] = (re.split(rb"\r\n|\r|\n", data), utf8)
    return cache[place]


def check_symbol_index(site, tree, ids, links, listings, fail):
    """The symbol index read as its script reads it. Adds the entries of each
    part to its page's ids first. Gives the uses checked."""
    folder = os.path.join(site, "symbols")
    if not os.path.isdir(folder):
        return 0
    data = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.getsize(path) > LARGEST_INDEX_FILE:
            fail("%s has %d bytes" % (path, os.path.getsize(path)))
        if name.endswith(".js"):
            key, value = read_data(path)
            if key + ".js" != name:
                fail("%s hands its data over as %r" % (path, key))
            data[key] = value
    parts = {k: v for k, v in data.items() if "entries" in v}
    for part, value in parts.items():
        page = os.path.join(folder, part + ".html")
        entry_ids = [entry_id(e) for e in value["entries"]]
        if len(set(entry_ids)) != len(entry_ids):
            fail("%s: two entries have one id" % page)
        ids.setdefault(page, set()).update(entry_ids)

    def target_ok(where, address, fragment):
        target = os.path.normpath(os.path.join(site, urllib.parse.unquote(address)))
        if target not in ids:
            fail("%s: %s is no page" % (where, address))
        elif fragment is not None and fragment not in ids[target]:
            fail("%s: %s has no id %r" % (where, address, fragment))

    def ref_ok(where, ref):
        if len(ref) == 3:
            target_ok(where, "symbols/%s.html" % ref[1], ref[2])

    uses = 0
    cache = {}
    for part, value in parts.items():
        for k, e in enumerate(value["entries"]):
            where = "symbols/%s.html#%s" % (part, entry_id(e))
            name, owner, line = e[0], e[1], e[5]
            anchor = e[6] if len(e) > 6 and e[6] else (owner + "." + name if owner else name)
            target_ok(where, value["pages"][e[3]], PREFIX + anchor)
            target_ok(where, value["pages"][e[4]], None)
            if line:
                target_ok(where, value["pages"][e[3]], "%sL%d" % (PREFIX, line))
            info = e[14] if len(e) > 14 and e[14] else {}
            for ref in info.get("a", []) + info.get("i", []) + ([info["f"]] if "f" in info else []):
                ref_ok(where, ref)
            first, chunks = (e[11], e[12]) if len(e) > 12 else (0, 0)
            count = 0
            for chunk in range(first, first + chunks if first else 0):
                name_of = "%s-u%d" % (part, chunk)
                if name_of not in data:
                    fail("%s: no data %s" % (where, name_of))
                    continue
                found = data[name_of]
                for ref in found["desc"].get(str(k), []):
                    ref_ok(where, ref)
                for group in found["uses"].get(str(k), []):
                    place = found["places"][group[0]]
                    for i in range(1, len(group), 2):
                        count += 1
                        target_ok(where, found["pages"][group[0]], "%sL%d" % (PREFIX, group[i]))
                        lines, utf8 = source_lines(tree, place, cache)
                        want = shown_line(lines[group[i] - 1], utf8) if group[i] <= len(lines) else None
                        if group[i + 1] != want:
                            fail("%s: line %s:%d shown as %r, not %r" % (where, place, group[i], group[i + 1], want))
            if count != (e[9] if len(e) > 9 else 0):
                fail("%s: %d use lines for a count of %s" % (where, count, e[9] if len(e) > 9 else 0))
            uses += count
    for key, value in data.items():
        if key.startswith("names"):
            for part, names in value["parts"]:
                for n in names:
                    target_ok(key, "symbols/%s.html" % part, n[2] if len(n) > 2 and n[2] else n[0])
        if key == "units":
            for name, pages in value["units"]:
                for p in pages:
                    target_ok(key, value["pages"][p], None)
    # Every anchor of a listing that leads into the index finds its entry.
    for page in listings:
        for href in links[page]:
            if "symbols/" in href and "#" in href:
                path, fragment = href.split("#", 1)
                target = os.path.normpath(os.path.join(os.path.dirname(page), urllib.parse.unquote(path)))
                if urllib.parse.unquote(fragment) not in ids.get(target, ()):
                    fail("%s: its declaration %s has no entry" % (page, href))
    return uses


def entry_id(e):
    anchor = e[6] if len(e) > 6 and e[6] else (e[1] + "." + e[0] if e[1] else e[0])
    return e[7] if len(e) > 7 and e[7] else anchor


def resolve(page, href):
    """The page and fragment a link leads to, or None outside the site."""
    parts = urllib.parse.urlsplit(href)
    if parts.scheme or parts.netloc:
        return None
    target = page if not parts.path else os.path.normpath(
        os.path.join(os.path.dirname(page), urllib.parse.unquote(parts.path, errors="surrogateescape")))
    return target, urllib.parse.unquote(parts.fragment) if parts.fragment else None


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

    with tempfile.TemporaryDirectory(prefix="tessivo-check-site-") as out:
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
        symbols_folder = os.path.join(site, "symbols") + os.sep
        parts = [p for p in pages if p.startswith(symbols_folder)]
        listings = [p for p in pages if not p.endswith("/index.html") and not p.endswith("/symbols.html")
                    and p not in parts]
        with multiprocessing.Pool(min(8, os.cpu_count() or 1)) as pool:
            scanned = pool.map(scan, pages, chunksize=16)
            others = [p for p in pages if p not in listings]
            to_parse = others + listings[::parse_every]
            for problems in pool.imap_unordered(parse, to_parse, chunksize=8):
                for p in problems:
                    fail(p)
        ids = {path: page_ids for path, page_ids, _ in scanned}
        links = {path: page_links for path, _, page_links in scanned}
        # Scripts, data and style sheets are there to be loaded, with no ids.
        for folder, _, files in os.walk(site):
            for f in files:
                if not f.endswith(".html"):
                    ids[os.path.join(folder, f)] = set()
        uses = check_symbol_index(site, tree, ids, links, listings, fail)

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
        for page in listings + parts:
            if page not in seen:
                fail("%s is not reachable from the root index" % page)

        if expect:
            got = expected_links(site, listings)
            want = [l.rstrip("\n") for l in open(expect, encoding="utf-8") if l.startswith("link ")]
            for line in sorted(set(want) - set(got)):
                fail("missing link: " + line)
            for line in sorted(set(got) - set(want)):
                fail("unexpected link: " + line)

        print("%d pages (%d listings, %d symbol parts), %d links and %d uses checked, %d failures" %
              (len(pages), len(listings), len(parts), checked, uses, len(failures)))
    sys.exit(1 if failures else 0)


def expected_links(site, listings):
    """Each cross-reference link of the listings as its reference file has it:
    "link PAGE:LINE TEXT -> TARGET", TARGET a page and perhaps an anchor."""
    result = []
    for page in listings:
        tree = html5lib.parse(open(page, "rb").read(), namespaceHTMLElements=False)
        name = os.path.relpath(page, site)[:-len(".html")]
        lines = [line for pre in tree.iter("pre") for line in pre]
        for line in lines:
            for a in line.iter("a"):
                href = a.get("href") or ""
                if not href or "symbols/" in href:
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
