#!/usr/bin/env python3
"""tessivohtml-cli --code-blocks on documents in the forms MkDocs, Hugo and
pandoc write (pandoc's own when it is installed), read back as readers read
them:

- html5lib: every Pascal block's listing has the block's text exactly, the
  other blocks are untouched, every byte outside the Pascal blocks is kept
  (but for the one style or link put before </head>, or before the first
  block without one), and the document has no parse error it did not have;
- headless Chromium: every character of every listing has the colour, weight,
  style, lines and background it has in a plain page of the block's text,
  whatever the document's own rules, and the listing's box its background;
  with a dark scheme, on a desktop that prefers dark colours too.

Usage: check_documents.py CLI [SOURCE_DIR]. Exit 77: no html5lib or no Chromium.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

browser.require()
html5lib = browser.html5lib

CLI = sys.argv[1]
SOURCE_DIR = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/fpcsrc"
HERE = os.path.dirname(os.path.abspath(__file__))
NS = browser.NS
LISTINGS = 'pre[class~="tv"], pre[class*="tv-s"], pre[style^="color:#"]'
PASCAL = re.compile(r"^(?:(?:language|lang)-)?(?:pascal|delphi|objectpascal|fpc)$", re.I)
failures = []
checked = {"documents": 0, "blocks": 0, "characters": 0}


def fail(what):
    failures.append(what)
    print("FAIL:", what)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def sources():
    """Pascal texts: a modern Delphi unit of our own and, where installed,
    real code of Free Pascal's own."""
    texts = [read(os.path.join(HERE, "..", "formats", "reference", "modern.pas")),
             "program Hello;\nbegin\n  WriteLn('<Hello> & \"world\"');\nend.\n"]
    real = os.path.join(SOURCE_DIR, "3.2.2", "packages", "fcl-base", "src", "inifiles.pp")
    if os.path.exists(real):
        with open(real, encoding="utf-8", errors="replace") as f:
            texts.append("".join(f.readlines()[:400]))
    return texts


def markdown_escape(text):
    """Python-Markdown (MkDocs) and goldmark (Hugo) escape & < > in code."""
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def mkdocs(texts):
    blocks = "".join(f'<p>Example {i}:</p>\n<pre><code class="language-{lang}">{markdown_escape(t)}</code></pre>\n'
                     for i, (t, lang) in enumerate(zip(texts, ["pascal", "delphi", "objectpascal"])))
    return ('<!DOCTYPE html>\n<html lang="en">\n<head>\n    <meta charset="utf-8">\n'
            '    <meta name="viewport" content="width=device-width, initial-scale=1.0">\n'
            '    <title>Units &mdash; Notes</title>\n    <link href="css/theme.css" rel="stylesheet">\n'
            '    <style>pre { background: #f5f5f5; color: #333; } code { color: #c7254e; }</style>\n'
            '</head>\n<body>\n<div class="container"><div role="main">\n<h1 id="units">Units</h1>\n'
            f'{blocks}<pre><code class="language-python">print("&lt;x&gt;")\n</code></pre>\n'
            '</div></div>\n<script src="js/theme.js"></script>\n</body>\n</html>\n')


def hugo(texts):
    """Hugo's highlighted blocks (Chroma, inline styles) and a plain one."""
    def chroma(text):
        lines = []
        for line in text.splitlines(keepends=True):
            words = re.split(r"(\s+)", line.rstrip("\n"))
            spans = "".join(f'<span style="color:#66d9ef">{markdown_escape(w)}</span>' if w.strip() else w
                            for w in words)
            lines.append(f'<span style="display:flex;"><span>{spans}\n</span></span>')
        return "".join(lines)
    first = ('<div class="highlight"><pre tabindex="0" style="color:#f8f8f2;background-color:#272822;'
             '-moz-tab-size:4;-o-tab-size:4;tab-size:4;"><code class="language-pascal" data-lang="pascal">'
             f'{chroma(texts[0])}</code></pre></div>')
    plain = "".join(f'<pre><code class="language-delphi" data-lang="delphi">'
                    f'{markdown_escape(t).replace(chr(34), "&quot;")}</code></pre>\n' for t in texts[1:])
    return ('<!doctype html><html lang="en-us"><head><meta charset="utf-8"><title>Post</title>'
            '<style>#content pre{background:#222;color:#eee;padding:1em}</style></head>\n'
            f'<body><main id="content"><article><h2>Post</h2>\n{first}\n<p>More.</p>\n{plain}'
            '</article></main></body></html>\n')


def pandoc_documents(texts, work):
    """pandoc's own pages of a Markdown document: highlighted and not, whole
    and as a fragment without a head."""
    pandoc = shutil.which("pandoc")
    if not pandoc:
        print("pandoc is missing (Debian: pandoc); its documents are left out")
        return {}
    fence = "`" * 8
    md = "# Notes\n\nText with `code`.\n\n" + "".join(
        f"{fence} {{.{lang}{' .numberLines' if i == 1 else ''}}}\n{t}{fence}\n\n> Quoted:\n>\n"
        for i, (t, lang) in enumerate(zip(texts, ["pascal", "delphi", "fpc"])))
    md += f"{fence}python\nprint(1)\n{fence}\n"
    path = os.path.join(work, "doc.md")
    with open(path, "w", encoding="utf-8") as f:
        f.write(md)
    made = {}
    for name, args in {"pandoc -s": ["-s"], "pandoc -s --no-highlight": ["-s", "--no-highlight"],
                       "pandoc fragment": []}.items():
        made[name] = subprocess.run([pandoc, path, "--metadata", "title=Notes", *args], check=True,
                                    capture_output=True).stdout.decode("utf-8")
    return made


def parse(page):
    parser = html5lib.HTMLParser(namespaceHTMLElements=True)
    return parser.parse(page), len(parser.errors)


def is_pascal(pre):
    classes = (pre.get("class") or "").split()
    for child in pre:
        if child.tag == NS + "code":
            classes += (child.get("class") or "").split()
    return any(PASCAL.match(c) for c in classes)


def spans_of_pres(page):
    """The byte spans of the <pre> elements, in order (none nest here)."""
    return [m.span() for m in re.finditer(rb"<pre[\s>].*?</pre\s*>", page, re.S | re.I)]


def check_bytes(name, original, out, pascal):
    """out is original with each Pascal <pre> replaced by a listing and one
    style or link put in; returns the listings' bytes."""
    spans = [span for span, p in zip(spans_of_pres(original), pascal) if p]
    head = original.find(b"</head>")
    at = head if head >= 0 else spans[0][0]
    if out[:at] != original[:at]:
        fail(f"{name}: the bytes before the style differ")
        return []
    inserted = re.match(rb"<style>\n.*?</style>\n|<link rel=\"stylesheet\" href=\"[^\"]*\">\n", out[at:], re.S)
    if not inserted:
        fail(f"{name}: no style or link at byte {at}")
        return []
    shift = inserted.end()
    listings, cursor = [], at
    for start, end in spans:
        gap = original[cursor:start]
        if out[cursor + shift:cursor + shift + len(gap)] != gap:
            fail(f"{name}: the bytes between listings differ (before byte {start})")
            return []
        begin = cursor + shift + len(gap)
        close = out.index(b"</pre>", begin) + len(b"</pre>")
        listings.append(out[begin:close])
        shift += (close - begin) - (end - start)
        cursor = end
    if out[cursor + shift:] != original[cursor:]:
        fail(f"{name}: the bytes after the last listing differ")
    return listings


def check_texts(name, original, out):
    """The listings' text against the blocks'; returns the Pascal blocks' texts."""
    before, errors_before = parse(original)
    after, errors_after = parse(out)
    if errors_after > errors_before:
        fail(f"{name}: {errors_after} parse errors, {errors_before} before")
    pres = list(before.iter(NS + "pre"))
    pascal = [is_pascal(p) for p in pres]
    texts = [browser.text_of(p) for p, is_p in zip(pres, pascal) if is_p]
    shown = []
    for p in after.iter(NS + "pre"):
        classes = p.get("class") or ""
        if "tv" in classes.split() or "tv-s" in classes or (p.get("style") or "").startswith("color:#"):
            shown.append(browser.text_of(p))
    others_before = [browser.text_of(p) for p, is_p in zip(pres, pascal) if not is_p]
    others_after = [browser.text_of(p) for p in after.iter(NS + "pre") if is_pascal(p) or
                    not ("tv" in (p.get("class") or "") or (p.get("style") or "").startswith("color:#"))]
    if shown != texts:
        fail(f"{name}: {len(shown)} listings, {len(texts)} Pascal blocks, or their texts differ")
    if others_after != others_before:
        fail(f"{name}: the other blocks changed")
    checked["blocks"] += len(texts)
    checked["characters"] += sum(len(t) for t in texts)
    return pascal, texts


def run(args, document):
    result = subprocess.run([CLI, "--code-blocks", *args], input=document, capture_output=True)
    if result.returncode != 0 or result.stderr:
        raise RuntimeError(f"{args}: exit {result.returncode}: {result.stderr.decode(errors='replace')}")
    return result.stdout


def check_looks(name, out, texts, scheme, files=None, dark=False):
    shown = browser.looks(out, LISTINGS, extra_files=files, dark=dark)
    expected = browser.looks(browser.reference_page(CLI, texts, scheme), "pre")
    for fault in browser.compare(shown, expected):
        fail(f"{name}: {fault}")


def main():
    texts = sources()
    with tempfile.TemporaryDirectory(prefix="tessivo-documents-") as work:
        documents = {"MkDocs": mkdocs(texts), "Hugo": hugo(texts), **pandoc_documents(texts, work)}
        variants = {"css": ["--scheme", "ocean"],
                    "inline, numbered": ["--format", "inline", "--line-numbers", "--scheme", "twilight"],
                    "css, numbered, dark": ["--line-numbers", "--dark-scheme", "twilight"],
                    "css, style sheet": ["--stylesheet", "css/code.css"]}
        for doc_name, document in documents.items():
            original = document.encode("utf-8")
            checked["documents"] += 1
            for variant, args in variants.items():
                name = f"{doc_name} [{variant}]"
                files = None
                if "--stylesheet" in args:
                    out_dir = os.path.join(work, re.sub(r"\W", "_", name))
                    os.makedirs(out_dir)
                    target = os.path.join(out_dir, "page.html")
                    subprocess.run([CLI, "--code-blocks", "-", "-o", target, "--stylesheet",
                                    os.path.join(out_dir, "css", "code.css")], input=original, check=True)
                    with open(target, "rb") as f:
                        out = f.read()
                    with open(os.path.join(out_dir, "css", "code.css"), "rb") as f:
                        files = {"css/code.css": f.read()}
                else:
                    out = run(args, original)
                pascal, block_texts = check_texts(name, original, out)
                check_bytes(name, original, out, pascal)
                scheme = args[args.index("--scheme") + 1] if "--scheme" in args else "builtin"
                check_looks(name, out, block_texts, scheme, files)
                if "--dark-scheme" in args:
                    dark = args[args.index("--dark-scheme") + 1]
                    check_looks(name + " on a dark desktop", out, block_texts, dark, files, dark=True)
    print(f"{checked['documents']} documents, {checked['blocks']} blocks, {checked['characters']} characters "
          f"in {len(variants)} variants")
    if failures:
        print(f"{len(failures)} failures")
        sys.exit(1)


main()
