#!/usr/bin/env python3
"""Reads tessivohtml-cli's pages back the way a browser does (html5lib) and checks,
in both readings:

- the listing's text is the source text in every format (line ends as the
  parser normalises them: CR LF and CR become LF);
- every visible character has the same colour, bold, italic, underline and
  strike-through in the inline and css formats as on the classic page of the
  same reading, and blanks carry the same underline and strike-through;
- directives ({$...}) get the css class tv-d where their look is their own;
- the HTML5 pages parse without errors (sources with control characters
  excepted) and declare the charset the bytes are in;
- line elements are numbered L1..Ln, one per line, and no two neighbouring
  spans share one look.

Usage: check_formats.py CLI [SOURCE_DIR]. Random sources always; the real
half reads *.pp/*.pas under SOURCE_DIR when it exists. Exit 77: no html5lib.
"""
import os
import random
import re
import subprocess
import sys
import tempfile

try:
    import html5lib
except ImportError:
    print("html5lib is missing (Debian: python3-html5lib); skipping")
    sys.exit(77)

CLI = sys.argv[1]
SOURCE_DIR = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/fpcsrc"
SCHEMES = ["builtin", "classic", "twilight", "ocean"]
READINGS = ["modern", "classic"]
NS = "{http://www.w3.org/1999/xhtml}"
NAMED = {
    "black": "000000", "maroon": "800000", "green": "008000", "olive": "808000", "navy": "000080",
    "purple": "800080", "teal": "008080", "gray": "808080", "silver": "c0c0c0", "red": "ff0000",
    "lime": "00ff00", "yellow": "ffff00", "blue": "0000ff", "fuchsia": "ff00ff", "aqua": "00ffff",
    "white": "ffffff",
}
failures = []
counts = {"sources": 0, "characters": 0, "colour classes": 0, "directive spans": 0}


def fail(what):
    failures.append(what)
    if len(failures) <= 20:
        print("FAIL:", what)


def color(text):
    text = text.strip().lower()
    return NAMED.get(text, text.lstrip("#"))


ENV = dict(os.environ)


def run(source, *args):
    result = subprocess.run([CLI, *args], input=source, capture_output=True, env=ENV)
    if result.returncode != 0:
        raise RuntimeError(f"{args}: exit {result.returncode}: {result.stderr.decode(errors='replace')}")
    return result.stdout


def parse(page, encoding=None):
    parser = html5lib.HTMLParser(namespaceHTMLElements=True)
    tree = parser.parse(page, transport_encoding=encoding) if encoding else parser.parse(page)
    return tree, parser.errors, parser.documentEncoding


def find_pre(tree):
    return next(tree.iter(NS + "pre"))


MEDIA = r"@media([^{]*)\{((?:[^{}]*\{[^{}]*\})*[^{}]*)\}"


def css_rules(tree, dark=False):
    """Class name -> declarations of the page's light rules, or with dark the
    rules a dark desktop applies: the light ones, then the dark block's."""
    rules = {}
    for style in tree.iter(NS + "style"):
        text = re.sub(MEDIA, "", style.text or "")
        if dark:
            text += "".join(body for query, body in re.findall(MEDIA, style.text or "")
                            if "prefers-color-scheme: dark" in query)
        for selectors, body in re.findall(r"([^{}]+)\{([^{}]*)\}", text):
            for selector in selectors.split(","):
                # A fragment's rules hold within its scope: ".tv-s1a2b3c4 .tv-c".
                selector = selector.strip().split()[-1] if selector.strip() else ""
                if selector.startswith("."):
                    rules[selector[1:]] = body
    return rules


def declarations(text):
    result = {}
    for part in (text or "").split(";"):
        if ":" in part:
            name, value = part.split(":", 1)
            result[name.strip()] = value.strip()
    return result


def apply_css(look, decls):
    look = dict(look)
    if "color" in decls:
        look["color"] = color(decls["color"])
    if decls.get("font-weight") == "bold":
        look["b"] = True
    if decls.get("font-style") == "italic":
        look["i"] = True
    deco = decls.get("text-decoration", "")
    look["u"] = look["u"] or "underline" in deco
    look["s"] = look["s"] or "line-through" in deco
    return look


def looks(pre, base, rules):
    """(character, look) for every character of the listing, in order."""
    out = []

    def walk(element, look):
        tag = element.tag.replace(NS, "")
        if tag == "font" and element.get("color"):
            look = dict(look, color=color(element.get("color")))
        elif tag == "b":
            look = dict(look, b=True)
        elif tag == "i":
            look = dict(look, i=True)
        elif tag == "u":
            look = dict(look, u=True)
        elif tag == "strike":
            look = dict(look, s=True)
        elif tag in ("span", "pre"):
            for name in (element.get("class") or "").split():
                if name in rules and not (tag == "pre" and name == "tv"):
                    look = apply_css(look, declarations(rules[name]))
            look = apply_css(look, declarations(element.get("style")))
        for ch in element.text or "":
            out.append((ch, look))
        for child in element:
            walk(child, look)
            for ch in child.tail or "":
                out.append((ch, look))

    walk(pre, base)
    return out


def expected_text(source, encoding):
    """What a reader sees of the source, with its NUL bytes still in."""
    python_name = {"windows-1252": "cp1252", "utf-8": "utf-8"}[encoding]
    text = source.decode(python_name, errors="replace")
    return text.replace("\r\n", "\n").replace("\r", "\n")


def check(name, source, scheme, strict, reading):
    counts["sources"] += 1
    classic = run(source, "--scheme", scheme, "--reading", reading)
    variants = {
        "inline": ["--format", "inline"],
        "css": ["--format", "css"],
        "inline lines": ["--format", "inline", "--line-numbers", "--highlight-lines", "2,4-6"],
        "css lines": ["--format", "css", "--line-numbers", "--dark-scheme", "twilight"],
        "css fragment": ["--format", "css", "--fragment"],
    }
    pages = {label: run(source, "--scheme", scheme, "--reading", reading, *args) for label, args in variants.items()}
    if os.environ.get("TESSIVO_CHECK_SELFTEST"):  # a page with a fault the checks must find
        pages["inline"] = pages["inline"].replace(b"font-style:italic", b"font-style:normal")
    encoding = "utf-8" if b'charset="utf-8"' in pages["inline"] else "windows-1252"
    counts["colour classes"] += pages["css"].count(b' tv-x') + pages["css"].count(b'"tv-x')
    # The built-in scheme gives directives a look of their own: green, plain.
    if reading == "modern" and scheme == "builtin" and b"directive\t" in run(source, "--format", "tokens"):
        if b'class="tv-d"' not in pages["css"] or b".tv-d{color:#008000}" not in pages["css"]:
            fail(f"{name}: no directive span with the tv-d class")
        else:
            counts["directive spans"] += pages["css"].count(b'class="tv-d"')
    if reading == "classic" and b"tv-d" in pages["css"]:
        fail(f"{name}: a directive class in the classic reading")
    try:
        source.decode("utf-8")
        if encoding != "utf-8":
            fail(f"{name}: valid UTF-8 declared as {encoding}")
    except UnicodeDecodeError:
        if encoding != "windows-1252":
            fail(f"{name}: invalid UTF-8 declared as {encoding}")
    seen = expected_text(source, encoding)
    # A parser drops NUL bytes, which the classic page keeps; the HTML5 pages
    # show each as a character of its own.
    text = seen.replace("\0", "\u2400" if encoding == "utf-8" else "\ufffd")

    tree, _, _ = parse(classic, encoding)
    if "".join(find_pre(tree).itertext()) != seen.replace("\0", ""):
        fail(f"{name} [{scheme}, {reading}] classic: listing text differs from the source")
    # The looks are compared character by character, NULs included: the
    # classic page read with each NUL made visible as the HTML5 pages show it.
    shown = b"\xe2\x90\x80" if encoding == "utf-8" else b"&#xFFFD;"
    tree, _, _ = parse(classic.replace(b"\0", shown), encoding)
    body = next(tree.iter(NS + "body"))
    base = {"color": color(body.get("text")), "b": False, "i": False, "u": False, "s": False}
    reference = looks(find_pre(tree), base, {})

    for label, page in pages.items():
        where = f"{name} [{scheme}, {reading}] {label}"
        tree, errors, declared = parse(page, None if "fragment" in label else None)
        if "fragment" in label:
            tree, errors, declared = parse(page, encoding)
        elif declared != encoding:
            fail(f"{where}: parser read the page as {declared}, not {encoding}")
        if strict and errors and "fragment" not in label:
            fail(f"{where}: parse errors {errors[:3]}")
        pre = find_pre(tree)
        rules = css_rules(tree)
        pre_colour = color(declarations(pre.get("style")).get("color") or
                           declarations(rules.get("tv", "")).get("color", "") or base["color"])
        if "css" in label:
            pre_colour = base["color"]
        got = looks(pre, dict(base, color=pre_colour), rules)
        if "".join(ch for ch, _ in got) != text:
            fail(f"{where}: listing text differs from the source")
            continue
        counts["characters"] += len(got)
        for index, ((ch, want), (_, have)) in enumerate(zip(reference, got)):
            if ch in "\n\r":
                continue
            keys = ("u", "s") if ch in " \t" else ("color", "b", "i", "u", "s")
            if any(want[k] != have[k] for k in keys):
                fail(f"{where}: character {index} {ch!r} looks {have}, classic {want}")
                break
        if label == "css lines":
            # In dark mode every character looks as the dark scheme alone shows it.
            dark_rules = css_rules(tree, dark=True)
            dark_tree, _, _ = parse(run(source, "--scheme", "twilight", "--reading", reading).replace(b"\0", shown),
                                    encoding)
            dark_body = next(dark_tree.iter(NS + "body"))
            dark_base = dict(base, color=color(dark_body.get("text")))
            dark_reference = looks(find_pre(dark_tree), dark_base, {})
            dark_got = looks(pre, dict(dark_base, color=color(declarations(dark_rules.get("tv", "")).get("color", ""))
                                       if "tv" in dark_rules else dark_base["color"]), dark_rules)
            for index, ((ch, want), (_, have)) in enumerate(zip(dark_reference, dark_got)):
                keys = ("u", "s") if ch in " \t\n\r" else ("color", "b", "i", "u", "s")
                if any(want[k] != have[k] for k in keys):
                    fail(f"{where}: in dark mode character {index} {ch!r} looks {have}, twilight {want}")
                    break
        if "lines" in label:
            ids = [e.get("id") for e in pre if e.get("class", "").startswith("tv-l")]
            lines = text.count("\n") + (0 if text.endswith("\n") or not text else 1)
            if ids != [f"L{n}" for n in range(1, lines + 1)]:
                fail(f"{where}: line elements {ids[:5]}... for {lines} lines")
        else:
            previous = None
            for child in pre:
                attrs = dict(child.attrib)
                if previous is not None and previous[0] == attrs and not previous[1]:
                    fail(f"{where}: two neighbouring spans with one look {attrs}")
                    break
                previous = (attrs, child.tail)


def random_source(rng):
    pieces = ["begin", "end", " ", "  ", "\n", "\r\n", "\r", "\t", "x", "Name1", ":=", ";", "(", ")", "'str'", "\0",
              "'open", "{ c }", "{ multi\nline }", "(* a *)", "// line", "#13", "$FF", "1.5", "<", ">", "&",
              "\"", "<b>", "&amp;", "ä", "Grüße", "€", "\x01", "\x0c", "\x7f", "/", "@", "^", "~", "if",
              "then", "ÿ", "{$I x.inc}", "(*$R+*)", ";{$H+}", "asm", "mov eax, 1", "@@end:", "\x27\x27\x27\n",
              "#$0D", "1.5e-3", "&777", "&begin", "%1010", "1_000", "procedure P;", " virtual;", "property",
              " read ", "name", "\ufeff"]
    parts = [rng.choice(pieces) for _ in range(rng.randint(0, 40))]
    if rng.random() < 0.1:  # NULs before the first line end: the kept blank line must stay
        parts.insert(0, "\0\0\n")
    data = "".join(parts).encode("utf-8")
    if rng.random() < 0.2:
        data += bytes([rng.choice([0x80, 0x93, 0xE9, 0xFC, 0xC3])])
    return data


CAPTIONS = ["Whitespace_(BG)", "Comment", "Reserved_word", "Identifier", "Symbol", "String", "Number",
            "Assembler", "Directive"]


def store_random_scheme(rng, folder):
    """A stored scheme (read by --scheme saved) from a small palette, so that kinds
    often share a colour while only some of them have the use-default flag."""
    palette = [0x000000, 0xFFFFFF, 0x0000FF, 0x800000, 0x00FFFF]
    lines = ["[Highlight]", "ColorSpeedSetting=-1"]
    for caption in CAPTIONS:
        styles = "".join(letter for letter in "BIUS" if rng.random() < 0.3)
        lines.append(f'{caption}="{rng.choice(palette)},0,{styles},{int(rng.random() < 0.4)},1,0,0"')
    os.makedirs(os.path.join(folder, "Mirtavel"), exist_ok=True)
    with open(os.path.join(folder, "Mirtavel", "TessivoHTML.conf"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    rng = random.Random(7)
    for n in range(60):
        source = random_source(rng)
        check(f"random {n}", source, SCHEMES[n % len(SCHEMES)], strict=False, reading=READINGS[n % 2])
    # Random tables through the stored scheme, in a configuration folder of our own.
    with tempfile.TemporaryDirectory() as config:
        ENV["XDG_CONFIG_HOME"] = config
        ENV["HOME"] = config
        for n in range(40):
            store_random_scheme(rng, config)
            source = random_source(rng)
            if n == 0 and b"BGCOLOR" in run(source, "--scheme", "saved") and \
                    run(source, "--scheme", "saved") == run(source, "--scheme", "builtin"):
                fail("the stored random scheme was not read")
            check(f"random scheme {n}", source, "saved", strict=False, reading=READINGS[n % 2])
    ENV.clear()
    ENV.update(os.environ)
    real = []
    for root, _, files in os.walk(SOURCE_DIR):
        real += [os.path.join(root, f) for f in files if f.endswith((".pp", ".pas"))]
    real.sort()
    if not real:
        print(f"no Pascal sources under {SOURCE_DIR}: real half skipped")
    picked = [real[i] for i in range(0, len(real), max(1, len(real) // 40))][:40]
    for n, path in enumerate(picked):
        with open(path, "rb") as f:
            source = f.read()
        if len(source) > 60000:
            continue
        controls = any(b < 32 and b not in (9, 10, 13) for b in source)
        for reading in READINGS:
            check(path, source, SCHEMES[n % len(SCHEMES)], strict=not controls, reading=reading)
    print(f"{counts['sources']} sources, {counts['characters']} characters compared, "
          f"{counts['colour classes']} spans with a colour class, {counts['directive spans']} directive spans, "
          f"{len(failures)} failure(s)")
    return 1 if failures else 0


sys.exit(main())
