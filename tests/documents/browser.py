"""Reads pages the way a reader sees them: html5lib for the text, headless
Chromium for the look. Shared by the documents' and the fragments' checks."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import html5lib
except ImportError:
    html5lib = None

NS = "{http://www.w3.org/1999/xhtml}"

# Per listing (a <pre> the selector picks, in document order): its box's
# colour and background, and per run of text the look a reader sees: colour,
# weight, style, the lines drawn through it, and the background behind it.
PROBE = """
<script>
// On load: the target of the address is matched only then.
window.addEventListener("load", function () {
  function background(element, stop) {
    for (var e = element; e; e = e.parentElement) {
      var b = getComputedStyle(e).backgroundColor;
      if (b !== "rgba(0, 0, 0, 0)" && b !== "transparent") return b;
      if (e === stop) break;
    }
    return "none";
  }
  function lines(element, stop) {
    var found = [];
    for (var e = element; e; e = e.parentElement) {
      var d = getComputedStyle(e).textDecorationLine;
      if (d && d !== "none") found.push(d);
      if (e === stop) break;
    }
    return found.sort().join(" ");
  }
  var out = [];
  document.querySelectorAll(SELECTOR).forEach(function (pre) {
    var runs = [];
    var walk = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
    for (var n = walk.nextNode(); n; n = walk.nextNode()) {
      var e = n.parentElement, s = getComputedStyle(e);
      var look = [s.color, s.fontWeight >= 600 ? "bold" : "normal", s.fontStyle, lines(e, pre), background(e, pre)];
      var last = runs[runs.length - 1];
      if (last && JSON.stringify(last.look) === JSON.stringify(look)) last.text += n.data;
      else runs.push({text: n.data, look: look});
    }
    var box = getComputedStyle(pre);
    var lineBackgrounds = {};
    pre.querySelectorAll("[id]").forEach(function (line) {
      lineBackgrounds[line.id] = getComputedStyle(line).backgroundColor;
    });
    out.push({color: box.color, background: box.backgroundColor, runs: runs, lines: lineBackgrounds});
  });
  var result = document.createElement("div");
  result.id = "tessivo-probe-result";
  result.textContent = JSON.stringify(out);
  document.body.appendChild(result);
});
</script>
"""


def require(*programs):
    """Ends the check as skipped (exit 77) without html5lib, Chromium or one of
    the programs (Debian package names)."""
    missing = [] if html5lib else ["python3-html5lib"]
    missing += [] if chromium() else ["chromium"]
    missing += [p for p in programs if not shutil.which(p)]
    if missing:
        print("missing: " + ", ".join(missing) + "; skipping")
        sys.exit(77)


def chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def looks(page, selector, fragment="", extra_files=None, dark=False):
    """The listings of page (bytes) as Chromium shows them, on a desktop that
    prefers dark colours with dark. extra_files: name -> bytes written beside
    the page (a style sheet it links)."""
    browser = chromium()
    probe = PROBE.replace("SELECTOR", json.dumps(selector)).encode()
    at = page.rfind(b"</body>")
    page = page[:at] + probe + page[at:] if at >= 0 else page + probe
    with tempfile.TemporaryDirectory(prefix="tessivo-browser-") as work:
        for name, data in (extra_files or {}).items():
            path = os.path.join(work, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        with open(os.path.join(work, "page.html"), "wb") as f:
            f.write(page)
        args = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + os.path.join(work, "profile")]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        if dark:
            args.append("--force-dark-mode")
        args += ["--dump-dom", "file://" + os.path.join(work, "page.html") + fragment]
        dom = subprocess.run(args, capture_output=True, timeout=120).stdout
    tree = html5lib.parse(dom, namespaceHTMLElements=True)
    for element in tree.iter(NS + "div"):
        if element.get("id") == "tessivo-probe-result":
            return json.loads("".join(element.itertext()))
    raise RuntimeError("Chromium gave no result for the page")


def reference_page(cli, texts, scheme):
    """Each text as the inline listing of a plain page: the look to expect."""
    listings = b"".join(subprocess.run([cli, "--format", "inline", "--fragment", "--scheme", scheme],
                                       input=t.encode(), capture_output=True, check=True).stdout for t in texts)
    return b"<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" + listings + b"</body></html>"


def characters(listing):
    """(character, look) of every character; a blank shows only the lines
    drawn through it and the background behind it."""
    out = []
    for run in listing["runs"]:
        colour, weight, style, lines, background = run["look"]
        for ch in run["text"]:
            out.append((ch, (lines, background) if ch.isspace() else (colour, weight, style, lines, background)))
    return out


def compare(shown, expected):
    """What differs between listings as shown and as expected, listing by listing."""
    if len(shown) != len(expected):
        return [f"Chromium shows {len(shown)} listings, expected {len(expected)}"]
    faults = []
    for n, (got, want) in enumerate(zip(shown, expected), 1):
        if (got["color"], got["background"]) != (want["color"], want["background"]):
            faults.append(f"listing {n} is {got['color']} on {got['background']}, "
                          f"not {want['color']} on {want['background']}")
        seen, wanted = characters(got), characters(want)
        if len(seen) != len(wanted):
            faults.append(f"listing {n} shows {len(seen)} characters, expected {len(wanted)}")
            continue
        for at, (a, b) in enumerate(zip(seen, wanted)):
            if a != b:
                faults.append(f"listing {n}, character {at} {a[0]!r} looks {a[1]}, expected {b[1]}")
                break
    return faults


def text_of(element):
    """The text a reader sees of an element: its text nodes, no comments."""
    parts = [element.text or ""]
    for child in element:
        if isinstance(child.tag, str):
            parts.append(text_of(child))
        parts.append(child.tail or "")
    return "".join(parts)


def contrast(a, b):
    """The contrast ratio of two "rgb(r, g, b)" colours."""
    def luminance(colour):
        values = [int(v) / 255 for v in colour[colour.index("(") + 1:colour.index(")")].split(",")[:3]]
        linear = [v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4 for v in values]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)
