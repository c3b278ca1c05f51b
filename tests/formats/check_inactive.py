#!/usr/bin/env python3
"""Reads back the pages of code that is not compiled (--define, --target)
the way a browser does (html5lib), in every built-in scheme and with every
dark scheme, and checks that each of its characters:

- is the source's, in a span of the class tv-x (css) and on its numbered
  line (--line-numbers), nothing else of the page changed;
- keeps its highlighting: bold, italic, underline and strike-through as
  the same text has where it is compiled, its colour of the same hue family
  but different (dimmed);
- stays readable: contrast at least 4.5:1 with the listing's background, in
  the light rules (which print uses) and in dark mode.

Prints the lowest contrast seen per scheme. Usage: check_inactive.py CLI.
Exit 77: no html5lib.
"""
import re
import subprocess
import sys

try:
    import html5lib
except ImportError:
    print("html5lib is missing (Debian: python3-html5lib); skipping")
    sys.exit(77)

CLI = sys.argv[1]
NS = "{http://www.w3.org/1999/xhtml}"
SCHEMES = ["builtin", "default", "classic", "twilight", "ocean"]
MEDIA = r"@media([^{]*)\{((?:[^{}]*\{[^{}]*\})*[^{}]*)\}"

# Every kind of token, once compiled and once not, in the same order.
BODY = """  { comment } (* old *) // line
  if Value > 10 then Name := 'text' + #13 else Count := $FF;
  asm
    mov eax, 1
  end;
  {$R+} Result := 1.5e3;
"""
SOURCE = ("program p;\nbegin\n{$IFDEF WANTED}\n" + BODY + "{$ELSE}\n" + BODY + "{$ENDIF}\nend.\n").encode()
failures = []


def fail(what):
    failures.append(what)
    if len(failures) <= 20:
        print("FAIL:", what)


def run(*args):
    result = subprocess.run([CLI, *args], input=SOURCE, capture_output=True)
    if result.returncode != 0:
        raise RuntimeError(f"{args}: exit {result.returncode}: {result.stderr.decode(errors='replace')}")
    return result.stdout


def rules_of(tree, dark):
    """(classes, specificity, order, declarations) of the light rules, and
    with dark those a dark desktop adds after them."""
    rules = []
    for style in tree.iter(NS + "style"):
        text = re.sub(MEDIA, "", style.text or "")
        if dark:
            text += "".join(body for query, body in re.findall(MEDIA, style.text or "")
                            if "prefers-color-scheme: dark" in query)
        for selectors, body in re.findall(r"([^{}]+)\{([^{}]*)\}", text):
            for selector in selectors.split(","):
                last = selector.strip().split()[-1] if selector.strip() else ""
                if last.startswith("pre."):
                    last = last[3:]
                if not last.startswith("."):
                    continue
                classes = last[1:].split(".")
                rules.append((classes, len(classes), len(rules), declarations(body)))
    return rules


def declarations(text):
    result = {}
    for part in (text or "").split(";"):
        if ":" in part:
            name, value = part.split(":", 1)
            result[name.strip()] = value.strip()
    return result


def apply(look, decls):
    look = dict(look)
    if "color" in decls:
        look["color"] = decls["color"].lstrip("#").lower()
    if "font-weight" in decls:
        look["b"] = decls["font-weight"] == "bold"
    if "font-style" in decls:
        look["i"] = decls["font-style"] == "italic"
    if "text-decoration" in decls:
        look["u"] = "underline" in decls["text-decoration"]
        look["s"] = "line-through" in decls["text-decoration"]
    return look


def characters(pre, base, rules):
    """(character, look, inactive) for every character of the listing."""
    out = []

    def walk(element, look, inactive):
        if element.tag == NS + "span":
            classes = (element.get("class") or "").split()
            inactive = inactive or "tv-x" in classes
            for wanted, _, _, decls in sorted((r for r in rules if all(c in classes for c in r[0])),
                                             key=lambda r: (r[1], r[2])):
                look = apply(look, decls)
            look = apply(look, declarations(element.get("style")))
        for ch in element.text or "":
            out.append((ch, look, inactive))
        for child in element:
            walk(child, look, inactive)
            for ch in child.tail or "":
                out.append((ch, look, inactive))

    walk(pre, base, False)
    return out


def luminance(hex_colour):
    def channel(v):
        c = v / 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (0, 2, 4))
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def contrast(a, b):
    x, y = luminance(a), luminance(b)
    return (max(x, y) + 0.05) / (min(x, y) + 0.05)


def listing(page, dark):
    tree = html5lib.HTMLParser(namespaceHTMLElements=True).parse(page)
    pre = next(tree.iter(NS + "pre"))
    rules = rules_of(tree, dark)
    base = apply({"color": "000000", "b": False, "i": False, "u": False, "s": False}, declarations(pre.get("style")))
    background = declarations(pre.get("style")).get("background", "").lstrip("#")
    own = (pre.get("class") or "").split()
    for classes, _, _, decls in sorted(rules, key=lambda r: (r[1], r[2])):
        if "tv" in classes and all(c in own for c in classes):
            base = apply(base, decls)
            background = decls.get("background", background).lstrip("#")
    return characters(pre, base, [r for r in rules if "tv" not in r[0]]), background


def halves(chars):
    """The characters of the compiled branch and of the other, in step."""
    text = "".join(ch for ch, _, _ in chars)
    first = text.index("{$IFDEF WANTED}\n") + len("{$IFDEF WANTED}\n")
    second = text.index("{$ELSE}\n") + len("{$ELSE}\n")
    return chars[first:first + len(BODY)], chars[second:second + len(BODY)]


def check(scheme, label, args, dark_scheme=None):
    lowest = 99.0
    plain = run("--scheme", scheme, *args)
    marked = run("--scheme", scheme, "--define", "WANTED", *args)
    for dark in ([False, True] if dark_scheme else [False]):
        where = f"{scheme}{' dark ' + dark_scheme if dark else ''} {label}"
        active_chars, background = listing(plain, dark)
        chars, _ = listing(marked, dark)
        if "".join(c for c, _, _ in chars) != SOURCE.decode():
            fail(f"{where}: the listing's text is not the source")
            continue
        # Without --define nothing is dimmed; the compiled half of the marked
        # page looks as the unmarked page does.
        if any(inactive for _, _, inactive in active_chars) or b"tv-x{" in plain:
            fail(f"{where}: code dimmed without --define or --target")
        compiled, other = halves(chars)
        same, _ = halves(active_chars)
        for (ch, look, inactive), (_, reference, _) in zip(compiled, same):
            if inactive or look != reference:
                fail(f"{where}: compiled {ch!r} looks {look}, unmarked {reference}")
                break
        for (ch, look, inactive), (_, reference, _) in zip(other, same):
            if ch in " \n":
                continue
            if not inactive and "inline" not in label:
                fail(f"{where}: {ch!r} of code not compiled has no tv-x class")
                break
            if any(look[k] != reference[k] for k in "bius"):
                fail(f"{where}: {ch!r} not compiled looks {look}, compiled {reference}")
                break
            if look["color"] == reference["color"]:
                fail(f"{where}: {ch!r} not compiled keeps its colour #{look['color']}")
                break
            ratio = contrast(look["color"], background)
            lowest = min(lowest, ratio)
            if ratio < 4.5:
                fail(f"{where}: {ch!r} not compiled has contrast {ratio:.2f} (#{look['color']} on #{background})")
                break
    return lowest


def main():
    report = []
    for scheme in SCHEMES:
        lowest = min(check(scheme, "css", ["--format", "css"]),
                     check(scheme, "css lines", ["--format", "css", "--line-numbers", "--highlight-lines", "5"]),
                     check(scheme, "inline", ["--format", "inline", "--line-numbers"]),
                     check(scheme, "css fragment", ["--format", "css", "--fragment"]))
        report.append(f"{scheme} {lowest:.2f}")
        for dark in SCHEMES:
            check(scheme, "css with a dark scheme", ["--format", "css", "--dark-scheme", dark], dark)
    page = run("--define", "WANTED", "--format", "css", "--line-numbers")
    ids = re.findall(rb'id="L(\d+)"', page)
    if [int(i) for i in ids] != list(range(1, SOURCE.count(b"\n") + 1)):
        fail("the lines of a page with code not compiled are not numbered 1 to n")
    print("lowest contrast of code not compiled: " + ", ".join(report) + f"; {len(failures)} failure(s)")
    return 1 if failures else 0


sys.exit(main())
