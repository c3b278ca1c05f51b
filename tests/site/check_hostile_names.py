#!/usr/bin/env python3
"""Builds the site of a tree whose folder and file names are markup, quotes,
entities, backticks, "</script>", control characters and bytes that are no
UTF-8, and reads every page back as an HTML5 parser (html5lib) and as a
browser (headless Chromium, scripts run) read it:

- no element, attribute or script appears that the program did not write
  (the names try <img onerror>, attributes of their own and </title>);
- each listing's title, heading and label read as its path, each index's
  title as the tree's name and the folder's path, and the breadcrumbs as
  the folders on the way; a byte that is no UTF-8 reads as U+FFFD;
- the charset follows the source, not the names: a UTF-8 source in a folder
  whose name is no UTF-8 is read as UTF-8, an old windows-1252 source in a
  folder "Täpfel" is read as windows-1252, its folder's name intact.

Usage: check_hostile_names.py CLI FORMAT [--title TEXT]
Exit 77: no html5lib or no Chromium.
"""
import html
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

try:
    import html5lib
except ImportError:
    print("html5lib is missing (Debian: python3-html5lib); skipping")
    sys.exit(77)

NS = "{http://www.w3.org/1999/xhtml}"
MARK = "tvpwned"
# What a payload does when it runs in the browser: marks the page.
RUN = "document.documentElement.setAttribute('data-%s',1)" % MARK

PAYLOADS = [RUN, "${" + MARK]

# The tree's own folder, then (folder, file) pairs below it, as bytes.
TREE_NAME = b"t<b>\"'`" + MARK.encode()
UTF8_SOURCE = "unit u;\n// </script><img src=x onerror=" + RUN + ">\ninterface\nconst S = 'Täpfel';\nimplementation\nend.\n"
ANSI_SOURCE = "unit w;\n{ Täpfel }\ninterface\nimplementation\nend.\n"
FILES = [
    (b"x<", b"title><img src=x onerror=" + RUN.encode() + b">.pas"),
    (b"<", b"script>.pas"),
    (b"", b"a b &amp; c.pas"),
    (b"", b"\"><b class=" + MARK.encode() + b">.pas"),
    (b"", b"' onmouseover='" + RUN.encode() + b"' x='.pas"),
    (b"", b"`${" + MARK.encode() + b"}`.pas"),
    (b"", b"esc\x1bape.pas"),
    (b"d\xe9", b"u.pas"),
    ("Täpfel".encode(), b"w.pas"),
]
# The elements and attributes the program writes.
TAGS = {"html", "head", "meta", "title", "style", "link", "body", "header", "nav", "ol", "ul", "li", "a", "h1",
        "h2", "main", "pre", "span", "script", "div", "label", "input", "table", "thead", "tbody", "tfoot", "tr",
        "th", "td", "small", "section", "p", "i", "details", "summary", "noscript", "code", "b", "br", "mark", "h3",
        "button"}
ATTRIBUTES = {"lang", "charset", "name", "content", "rel", "href", "class", "id", "style", "aria-label",
              "aria-current", "aria-labelledby", "aria-describedby", "aria-live", "for", "type", "placeholder",
              "autocomplete", "scope", "data-up", "hidden", "src", "defer", "role", "data-k", "data-prefix",
              "data-part", "data-names", "data-first", "data-chunks", "data-page", "data-done"}


def shown(name):
    """A name as the pages show it: control characters and bytes that are no
    UTF-8 as U+FFFD, one for each byte."""
    text = []
    i = 0
    while i < len(name):
        for length in (1, 2, 3, 4):
            try:
                c = name[i:i + length].decode("utf-8")
                break
            except UnicodeDecodeError:
                c = None
        if c is None or (len(c) == 1 and (ord(c) < 0x20 or ord(c) == 0x7F)):
            text.append("\ufffd")
            i += 1
        else:
            text.append(c)
            i += length
    return "".join(text)


def make_tree(root):
    tree = os.path.join(root.encode(), TREE_NAME)
    os.makedirs(tree)
    places = {}
    for folder, name in FILES:
        os.makedirs(os.path.join(tree, folder), exist_ok=True)
        path = os.path.join(tree, folder, name)
        if folder == b"d\xe9":
            data = UTF8_SOURCE.encode("utf-8")
        elif folder == "Täpfel".encode():
            data = ANSI_SOURCE.encode("cp1252")
        else:
            data = b"unit x;\ninterface\nimplementation\nend.\n"
        with open(path, "wb") as f:
            f.write(data)
        place = (folder + b"/" + name) if folder else name
        places[place + b".html"] = place
    return tree, places


def text_of(element):
    return "".join(element.itertext()) if element is not None else None


def check_structure(label, root, problems):
    """No element, attribute or script that the program does not write."""
    for element in root.iter():
        if not isinstance(element.tag, str):
            continue
        tag = element.tag.replace(NS, "")
        if tag not in TAGS:
            problems.append("%s: an element <%s> the program does not write" % (label, tag))
        for attribute in element.attrib:
            if attribute not in ATTRIBUTES:
                problems.append("%s: an attribute %s=%r on <%s>" % (label, attribute, element.attrib[attribute], tag))
        # The names reach scripts only percent-encoded.
        if tag == "script" and any(payload in (element.text or "") for payload in PAYLOADS):
            problems.append("%s: a script of the names: %r" % (label, element.text))


def expected_texts(place, kind, tree_name, title_option):
    """The title and heading a page must read as, and the crumbs' texts."""
    parts = [shown(p) for p in place.split(b"/")] if place else []
    path = "/".join(parts)
    if kind == "listing":
        if title_option:
            name = parts[-1]
            # The user's own text is HTML: "&amp;" in it reads as "&".
            title = html.unescape(title_option.replace("{path}", "\0P").replace("{name}", "\0N"))
            title = title.replace("\0P", path).replace("\0N", name)
        else:
            title = path
        return title, path, [tree_name] + parts
    if kind == "symbols":
        return "Symbols of " + tree_name, "Symbols of " + tree_name, [tree_name, "Symbols"]
    if kind == "part":
        # The one declaration of the tree, S of u.pas.
        title = "Symbols of " + tree_name + ": S to S"
        return title, title, [tree_name, "Symbols", place.decode()]
    heading = tree_name + ("/" + path if path else "")
    return heading, heading, [tree_name] + parts


def check_texts(label, root, place, kind, tree_name, title_option, problems):
    title, heading, crumbs = expected_texts(place, kind, tree_name, title_option)
    got = text_of(root.find(NS + "head/" + NS + "title"))
    if got != title:
        problems.append("%s: the title reads %r, not %r" % (label, got, title))
    h1 = [text_of(h) for h in root.iter(NS + "h1")]
    if h1 != [heading]:
        problems.append("%s: the heading reads %r, not %r" % (label, h1, heading))
    nav = [n for n in root.iter(NS + "nav") if n.get("aria-label") == "Breadcrumbs"]
    got_crumbs = [text_of(li) for li in nav[0].iter(NS + "li")] if nav else None
    if got_crumbs != crumbs:
        problems.append("%s: the breadcrumbs read %r, not %r" % (label, got_crumbs, crumbs))
    if kind == "listing":
        pre = list(root.iter(NS + "pre"))
        if not pre or pre[0].get("aria-label") != "Source of " + "/".join(crumbs[1:]):
            problems.append("%s: the listing's label reads %r" % (label, pre[0].get("aria-label") if pre else None))
        text = text_of(pre[0]) if pre else ""
        if place.startswith(b"d\xe9/") or place.startswith("Täpfel/".encode()):
            if "Täpfel" not in text:
                problems.append("%s: the source's 'Täpfel' reads wrong: %r" % (label, text))
    if kind == "part" and label.endswith("in Chromium"):
        # The entries its script makes of its data name the unit as text.
        where = [text_of(a) for span in root.iter(NS + "span") if span.get("class") == "tv-where"
                 for a in span.iter(NS + "a")]
        if where[:1] != [shown(b"d\xe9/u.pas")]:
            problems.append("%s: the entry's unit reads %r" % (label, where))


def pages_of(site):
    found = []
    for folder, _, files in os.walk(site.encode()):
        found += [os.path.join(folder, f) for f in files if f.endswith(b".html")]
    return sorted(found)


def kind_and_place(site, page, places):
    relative = os.path.relpath(page, site.encode())
    if relative == b"symbols.html":
        return "symbols", b""
    if relative.startswith(b"symbols/"):
        return "part", relative[len(b"symbols/"):-len(b".html")]
    if relative == b"index.html":
        return "index", b""
    if relative.endswith(b"/index.html"):
        return "index", relative[:-len(b"/index.html")]
    return "listing", places[relative]


def browse(pages, work):
    """Each page as headless Chromium makes it, scripts run: a harness page
    loads them all in frames and writes out each frame's document."""
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    uris = [pathlib.Path(os.fsdecode(p)).as_uri() for p in pages]
    harness = os.path.join(work, "harness.html")
    with open(harness, "w", encoding="utf-8") as f:
        f.write("<!DOCTYPE html><html><body><script>var pages=%s;pages.forEach(function(u){"
                "var f=document.createElement('iframe');f.src=u;f.onload=function(){setTimeout(function(){"
                "var t=document.createElement('textarea');t.setAttribute('data-page',u);"
                "try{t.textContent=f.contentDocument.documentElement.outerHTML;}catch(e){t.textContent='ERROR '+e;}"
                "document.body.appendChild(t);},500);};document.body.appendChild(f);});</script></body></html>"
                % json.dumps(uris))
    command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + os.path.join(work, "chromium"), "--allow-file-access-from-files",
               "--virtual-time-budget=5000", "--dump-dom", pathlib.Path(harness).as_uri()]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    run = subprocess.run(command, capture_output=True, timeout=120)
    dom = run.stdout.decode("utf-8", "replace")
    made = {}
    for match in re.finditer(r'<textarea data-page="([^"]*)">(.*?)</textarea>', dom, re.S):
        made[html.unescape(match.group(1))] = html.unescape(match.group(2))
    return [(page, made.get(uri)) for page, uri in zip(pages, uris)]


def main():
    cli, fmt = sys.argv[1], sys.argv[2]
    title_option = sys.argv[sys.argv.index("--title") + 1] if "--title" in sys.argv else None
    if not (shutil.which("chromium") or shutil.which("chromium-browser")):
        print("Chromium is missing (Debian: chromium); skipping")
        sys.exit(77)
    problems = []
    with tempfile.TemporaryDirectory(prefix="tessivo-hostile-") as work:
        tree, places = make_tree(work)
        site = os.path.join(work, "site")
        command = [os.fsencode(cli), b"-q", b"--format", fmt.encode(), tree, b"-d", site.encode()]
        if title_option:
            command[2:2] = [b"--title", title_option.encode()]
        run = subprocess.run(command, capture_output=True)
        if run.returncode != 0:
            problems.append("the site run exited %d: %s" % (run.returncode, run.stderr.decode("utf-8", "replace")))
        tree_name = shown(TREE_NAME)
        pages = pages_of(site)
        # The listings, five indexes, symbols.html and its one part.
        if len(pages) != len(FILES) + 7:
            problems.append("%d pages: %r" % (len(pages), pages))
        for page, dom in zip(pages, [d for _, d in browse(pages, work)]):
            label = os.fsdecode(os.path.relpath(page, site.encode()))
            kind, place = kind_and_place(site, page, places)
            parser = html5lib.HTMLParser(strict=False, namespaceHTMLElements=True)
            with open(page, "rb") as f:
                root = parser.parse(f.read())
            problems += ["%s: parse error %s at %s" % (label, e[1], e[0]) for e in parser.errors]
            check_structure(label, root, problems)
            check_texts(label, root, place, kind, tree_name, title_option, problems)
            if dom is None or dom.startswith("ERROR"):
                problems.append("%s: Chromium did not show it: %r" % (label, dom))
                continue
            shown_root = html5lib.parse(dom, namespaceHTMLElements=True)
            check_structure(label + " in Chromium", shown_root, problems)
            check_texts(label + " in Chromium", shown_root, place, kind, tree_name, title_option, problems)
        for p in problems[:40]:
            print("FAIL:", p)
        print("%d pages read by html5lib and Chromium, %d problems" % (len(pages), len(problems)))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
