#!/usr/bin/env python3
"""Figures of a site's cross-references, to compare builds: how many
declarations are anchored and listed, how many links lead to a declaration,
how many of them name an overloaded routine (and how many of those go to its
first overload), how many identifiers of the listings name a declaration of
the tree and how many of those are linked, and how many links stand in
inactive code (none should).

Usage: site_figures.py CLI TREE [--class NAME]... [-- CLI OPTION...]
Builds the site of the tree with CLI (--format css) and the tokens of every
source (--format tokens), then prints the figures. Names given with --class
are looked up in symbols.html (classes expected there).
"""
import collections
import multiprocessing
import os
import re
import subprocess
import sys
import tempfile
import urllib.parse

LINE = re.compile(rb'<span id="L(\d+)" class="tv-l[^"]*">(.*?)(?=<span id="L\d+" class="tv-l|</pre>)', re.S)
LINK = re.compile(rb'<a class="tv-ref"( href="([^"]*)")?( id="([^"]*)")?>(.*?)</a>', re.S)
TAG = re.compile(rb'<[^>]*>')
ENTRY = re.compile(rb'<li id="([^"]*)"><a href="([^"]*)">([^<]*)</a> <i>([^<]*)</i>')
HEADING = re.compile(r'^\s*(class\s+)?(procedure|function|constructor|destructor|operator)\s+[\w.&<>, ]*$', re.I)
SPAN_TAG = re.compile(rb'<span\b([^>]*)>|</span>')
INACTIVE_CLASS = re.compile(rb'class="(?:[^"]* )?tv-x[" ]')


def inside_inactive(html):
    """Whether the end of this piece of a line is inside a span of inactive code."""
    stack = []
    for tag in SPAN_TAG.finditer(html):
        if tag.group(0).startswith(b"</"):
            if stack:
                stack.pop()
        else:
            stack.append(INACTIVE_CLASS.search(tag.group(0)) is not None)
    return any(stack)


def unescape(value):
    return (value.replace(b"&quot;", b'"').replace(b"&lt;", b"<").replace(b"&gt;", b">")
            .replace(b"&#39;", b"'").replace(b"&amp;", b"&"))


def text_of(html):
    return unescape(TAG.sub(b"", html)).decode("utf-8", "replace")


def scan_listing(args):
    """The declaration links of a listing: (target page, anchor, line text
    before the link, in inactive code) each, and its anchors."""
    site, page = args
    data = open(page, "rb").read()
    links, anchors = [], 0
    place = os.path.relpath(page, site)
    for line in LINE.finditer(data):
        body = line.group(2)
        for link in LINK.finditer(body):
            href = unescape(link.group(2) or b"").decode("utf-8", "replace")
            if link.group(4):
                anchors += 1
            if not href or "symbols.html#" in href or "#" not in href:
                continue
            path, _, fragment = href.partition("#")
            if fragment.startswith("L") and fragment[1:].isdigit():
                continue
            target = place if not path else os.path.normpath(
                os.path.join(os.path.dirname(place), urllib.parse.unquote(path)))
            before = text_of(body[:link.start()])
            inactive = inside_inactive(body[:link.start()])
            links.append((target, urllib.parse.unquote(fragment), before, inactive))
    return place, links, anchors


def main():
    args = sys.argv[1:]
    extra = []
    if "--" in args:
        extra = args[args.index("--") + 1:]
        args = args[:args.index("--")]
    classes = []
    while "--class" in args:
        i = args.index("--class")
        classes.append(args[i + 1])
        del args[i:i + 2]
    cli, tree = args[0], args[1]
    with tempfile.TemporaryDirectory() as out:
        site = os.path.join(out, "site")
        tokens = os.path.join(out, "tokens")
        subprocess.run([cli, "-q", "--format", "css"] + extra + [tree, "-d", site], check=False)
        subprocess.run([cli, "-q", "--format", "tokens"] + [tree, "-d", tokens], check=False)
        symbols = open(os.path.join(site, "symbols.html"), "rb").read()
        entries = {}  # page#anchor -> (name, kind)
        by_scope = collections.defaultdict(list)  # (unit page, owner.name folded) -> anchors of routines
        routine_kinds = {"procedure", "function", "constructor", "destructor", "operator"}
        for m in ENTRY.finditer(symbols):
            href = unescape(m.group(2)).decode()
            page, _, anchor = href.partition("#")
            page = urllib.parse.unquote(page)[:-len(".html")]
            anchor = urllib.parse.unquote(anchor)
            name = unescape(m.group(3)).decode()
            kind = m.group(4).decode()
            entries[page + "#" + anchor] = (name, kind)
            if kind in routine_kinds:
                by_scope[(page, name.lower())].append(anchor)
        pages = []
        for folder, _, files in os.walk(site):
            pages += [os.path.join(folder, f) for f in files
                      if f.endswith(".html") and f not in ("index.html", "symbols.html")]
        pages.sort()
        with multiprocessing.Pool(8) as pool:
            scanned = pool.map(scan_listing, [(site, p) for p in pages], chunksize=16)
        declared_names = {name.rsplit(".", 1)[-1].lower().lstrip("&") for name, _ in entries.values()}
        links = overloaded = first = inactive = headings = 0
        include_pages = anchorless_includes = 0
        for place, page_links, anchors in scanned:
            if place.lower().endswith(".inc.html"):
                include_pages += 1
                anchorless_includes += anchors == 0
            for target, anchor, before, in_inactive in page_links:
                links += 1
                inactive += in_inactive
                target_page = target[:-len(".html")]
                entry = entries.get(target_page + "#" + anchor)
                if not entry or entry[1] not in routine_kinds:
                    continue
                if HEADING.match(before):
                    headings += 1
                    continue
                overloads = by_scope.get((target_page, entry[0].lower()), [])
                if len(overloads) > 1:
                    overloaded += 1
                    first += anchor == min(overloads, key=lambda a: (len(a), a))
        named = 0
        for folder, _, files in os.walk(tokens):
            for f in files:
                if not f.endswith(".tokens"):
                    continue
                rel = os.path.relpath(os.path.join(folder, f), tokens)[:-len(".tokens")]
                source = open(os.path.join(tree, rel), "rb").read()
                for row in open(os.path.join(folder, f), "rb"):
                    kind, offset, length = row.split(b"\t")
                    if kind != b"identifier":
                        continue
                    word = source[int(offset):int(offset) + int(length)].decode("utf-8", "replace").lower().lstrip("&")
                    named += word in declared_names
        kinds = collections.Counter(kind for _, kind in entries.values())
        print("listings %d, symbols entries %d (classes %d)" % (len(pages), len(entries), kinds["class"]))
        print("declaration links %d, in inactive code %d" % (links, inactive))
        print("links to routines in headings %d; outside them to an overloaded routine %d, to its first overload %d"
              % (headings, overloaded, first))
        print("identifiers naming a declaration of the tree %d, linked %d (%.1f%%)"
              % (named, links, 100.0 * links / max(named, 1)))
        print("include files %d, without any anchor %d" % (include_pages, anchorless_includes))
        listed = {name for name, kind in entries.values() if kind == "class"}
        for name in classes:
            print("class %s in symbols.html: %s" % (name, "yes" if name in listed else "NO"))


if __name__ == "__main__":
    main()
