#!/usr/bin/env python3
"""A site as a reader meets it in headless Chromium, from file:// with no
server, on a light and on a dark desktop:

- every character of each listing looks as on a plain page of its source
  (colour, weight, style, lines drawn), its numbers and links too, and
  copying the listing copies its source and nothing else;
- a declaration linked by name (page.html#Name) is framed and its line
  marked, on paper too, with a few lines of context above it;
- following a declaration's name leads to its entry in the symbol index,
  marked, with its parameters, its ancestors and the lines that use it,
  each with its text; the filter finds a name and leads to its entry;
- the outline lists the page's declarations and leads to them;
- a click on a line's number marks the line and opens its menu, with the
  line's address in the repository (--source-url);
- a site of an application leads from a unit it uses to that unit's page in
  the other site (--external-units).

Usage: check_site_browser.py CLI. Exit 77: no Chromium.
"""
import json
import os
import subprocess
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, chromium  # noqa: E402

SOURCES = {
    "lib/base.pas": """unit base;

{$mode objfpc}{$H+}

interface

const
  Limit = 10;

type
  IShape = interface
    function Area: Double;
  end;

  TBase = class(TInterfacedObject, IShape)
  public
    function Area: Double; virtual;
    procedure Add(Value: Integer); overload;
    procedure Add(const Text: string); overload;
  end;

  TDerived = class(TBase)
  end;

  TLast = class(TDerived)
  end;

procedure Show(const S: TBase);

implementation

function TBase.Area: Double;
begin
  Result := 0;
end;

procedure TBase.Add(Value: Integer);
begin
end;

procedure TBase.Add(const Text: string);
begin
end;

procedure Show(const S: TBase);
begin
  if S.Area > Limit then
    Exit;
end;

end.
""",
    "main.lpr": """program main;

{$mode objfpc}{$H+}

uses
  SysUtils, base;

var
  D: TDerived;
begin
  D := TDerived.Create;
  Show(D);   { first }
  Show(D);   // second
{$ifdef WINDOWS}
  D.Add('not compiled: ' + IntToStr(Limit * 2));
{$endif}
end.
""",
}
APP = {"app.lpr": "program app;\nuses base, SysUtils;\nbegin\nend.\n"}
SOURCE_URL = "https://example.org/repo/blob/main/{path}#L{line}"

# Per listing: its text and, per run of text, the look a reader sees; the
# numbers' colour and each link's.
PROBE = r"""
(function(){
  var pre = document.querySelector('pre');
  function lines(e){ var f=[]; for(;e&&e!==pre.parentNode;e=e.parentElement){var d=getComputedStyle(e).textDecorationLine;
    if(d&&d!='none')f.push(d);} return f.sort().join(' '); }
  var runs=[], walk=document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
  for (var n=walk.nextNode(); n; n=walk.nextNode()) {
    var s=getComputedStyle(n.parentElement);
    var look=[s.color, s.fontWeight>=600?'bold':'normal', s.fontStyle, lines(n.parentElement)];
    for (var i=0;i<n.data.length;i++) runs.push(/\s/.test(n.data[i]) ? [n.data[i], look[3]] : [n.data[i]].concat(look));
  }
  var first = pre.firstElementChild;
  var number = first ? getComputedStyle(first, '::before') : null;
  getSelection().selectAllChildren(pre);
  var copied = getSelection().toString();
  getSelection().removeAllRanges();
  // The listing's own colour is not seen but through its characters: a
  // site's is the symbols' where a plain page's is the names'.
  return {runs: runs, text: pre.textContent, copied: copied, box: getComputedStyle(pre).backgroundColor,
          names: getComputedStyle(document.body).color,
          number: number ? [number.color, number.opacity, number.content] : null,
          links: [].map.call(pre.querySelectorAll('a'), function(a){ return getComputedStyle(a).color; })};
})()
"""


def run(cli, args, cwd=None):
    result = subprocess.run([cli] + args, capture_output=True, text=True, cwd=cwd)
    if result.returncode != 0:
        raise RuntimeError("%s: %s" % (" ".join(args), result.stderr))
    return result


def url(path, fragment=""):
    return "file://" + urllib.parse.quote(path) + fragment


class Check:
    def __init__(self, browser):
        self.browser = browser
        self.problems = []

    def expect(self, ok, what):
        if not ok:
            self.problems.append(what)
            print("FAIL:", what)


def check_looks(check, browser, cli, work, site, place):
    """The site's listing against a plain page of the same source."""
    reference = os.path.join(work, "reference.html")
    # A define (of nothing the sources test) makes the plain page draw its
    # code that is not compiled, as a site does.
    run(cli, ["--format", "css", "--dark-scheme", "twilight", "--line-numbers", "--define", "TV_REFERENCE",
              os.path.join(work, "tree", place), "-o", reference])
    for dark in (False, True):
        browser.media(dark=dark)
        browser.open(url(os.path.join(site, place + ".html")))
        got = browser.evaluate(PROBE)
        browser.open(url(reference))
        want = browser.evaluate(PROBE)
        label = "%s (%s)" % (place, "dark" if dark else "light")
        check.expect(got["text"] == want["text"], label + ": the listing's text differs from the plain page's")
        differ = [i for i, (a, b) in enumerate(zip(got["runs"], want["runs"])) if a != b]
        check.expect(len(got["runs"]) == len(want["runs"]) and not differ,
                     "%s: character %s looks %s, not %s" % (label, differ[:1], got["runs"][differ[0]] if differ else "",
                                                           want["runs"][differ[0]] if differ else ""))
        check.expect(got["box"] == want["box"], label + ": the listing is on %s, not %s" % (got["box"], want["box"]))
        check.expect(got["number"] == want["number"], label + ": line numbers %s, not %s" % (got["number"], want["number"]))
        # A link keeps the names' colour (its underline is drawn in it).
        check.expect(all(c == want["names"] for c in got["links"]),
                     label + ": links in %s, not %s" % (sorted(set(got["links"])), want["names"]))
        check.expect(got["copied"] == want["copied"], label + ": copying the listing gives %r, not %r" %
                     (got["copied"][:60], want["copied"][:60]))


LANDED = r"""
(function(){
  var a=document.getElementById(decodeURIComponent(location.hash.slice(1))), line=a.parentElement;
  var pre=document.querySelector('pre'), s=getComputedStyle(a), l=getComputedStyle(line);
  return {outline: s.outlineStyle, line: l.backgroundColor, pre: getComputedStyle(pre).backgroundColor,
          top: a.getBoundingClientRect().top, height: line.getBoundingClientRect().height,
          lineOutline: l.outlineStyle};
})()
"""


def check_landing(check, browser, site):
    page = os.path.join(site, "lib/base.pas.html")
    for dark in (False, True):
        browser.media(dark=dark)
        browser.open(url(page, "#Show"))
        got = browser.evaluate(LANDED)
        label = "lib/base.pas.html#Show (%s)" % ("dark" if dark else "light")
        check.expect(got["outline"] == "solid", label + ": the declaration is not framed: %s" % got)
        check.expect(got["line"] not in (got["pre"], "rgba(0, 0, 0, 0)"), label + ": its line is not marked: %s" % got)
        check.expect(got["top"] >= 3 * got["height"], label + ": %.0f px above it, under three lines" % got["top"])
    browser.media("print")
    browser.open(url(page, "#Show"))
    got = browser.evaluate(LANDED)
    check.expect(got["lineOutline"] == "solid", "on paper the targeted line is not framed: %s" % got)
    browser.media()


ENTRY = r"""
(function(){
  var e=document.querySelector('li.tv-target');
  if(!e) return null;
  var uses=[].map.call(e.querySelectorAll('.tv-uses li'), function(li){ return li.textContent; });
  var marks=[].map.call(e.querySelectorAll('.tv-uses mark'), function(m){ return m.textContent; });
  if(!uses.length && e.querySelector('details')) return null;
  return {id: e.id, text: e.textContent, uses: uses, marks: marks, background: getComputedStyle(e).backgroundColor,
          body: getComputedStyle(document.body).backgroundColor, outline: getComputedStyle(e).outlineStyle,
          tree: [].map.call(e.querySelectorAll('.tv-tree a, .tv-desc a'), function(a){ return a.textContent; })};
})()
"""


def follow(browser, page, anchor):
    """Clicks the declaration's name on its page; the entry it leads to."""
    browser.open(url(page))
    browser.evaluate("document.getElementById(%s).click()" % json.dumps(anchor))
    return browser.wait_for(ENTRY)


def check_entries(check, browser, site):
    base = os.path.join(site, "lib/base.pas.html")
    for dark in (False, True):
        browser.media(dark=dark)
        entry = follow(browser, base, "Show")
        check.expect(entry["background"] not in (entry["body"], "rgba(0, 0, 0, 0)"),
                     "the entry of Show is not marked (%s): %s" % ("dark" if dark else "light", entry))
    browser.media("print")
    entry = follow(browser, base, "Show")
    check.expect(entry["outline"] == "solid", "on paper the entry of Show is not framed: %s" % entry)
    browser.media()
    entry = follow(browser, base, "Show")
    check.expect("(const S: TBase)" in entry["text"], "Show's entry has no parameters: %r" % entry["text"])
    # Its implementation's heading links to it too.
    want = ["45 procedure Show(const S: TBase);", "12 Show(D);   { first }", "13 Show(D);   // second"]
    check.expect(entry["uses"] == want, "Show's uses read %r, not %r" % (entry["uses"], want))
    check.expect(entry["marks"] == ["Show"] * 3, "Show's uses mark %r" % entry["marks"])
    pages = browser.evaluate("[].map.call(document.querySelectorAll('li.tv-target .tv-uses h3'),"
                             "function(h){ return h.textContent; })")
    check.expect(pages == ["lib/base.pas", "main.lpr"], "Show's uses are grouped as %r" % pages)
    # Overloads are entries of their own, told apart by their parameters.
    follow(browser, base, "TBase.Add")
    adds = browser.evaluate("[].map.call(document.querySelectorAll('#tv-entries>li'), function(li){"
                            "return li.querySelector('.tv-sig') ? li.querySelector('.tv-sig').textContent : '';})")
    check.expect("(Value: Integer)" in adds and "(const Text: string)" in adds,
                 "the overloads of Add show %r" % adds)
    derived = follow(browser, base, "TDerived")
    # Its ancestors as far as the tree knows them (TInterfacedObject is no
    # link), then its known descendants.
    check.expect(derived["tree"] == ["TBase", "TLast"], "TDerived's tree reads %r" % derived["tree"])
    check.expect("ancestors TBase \u2190 TInterfacedObject" in derived["text"],
                 "TDerived's ancestors read %r" % derived["text"])
    shape = follow(browser, base, "IShape")
    check.expect("TBase" in shape["tree"], "IShape's descendants are not shown: %r" % shape["tree"])


def check_filter(check, browser, site):
    browser.open(url(os.path.join(site, "symbols.html")))
    found = browser.evaluate(r"""
(async function(){
  var f=document.getElementById('tv-filter'); f.focus();
  for (var c of 'tderiv') { f.value+=c; f.dispatchEvent(new Event('input')); }
  for (var i=0;i<200 && f.dataset.shown!==f.value;i++) await new Promise(function(r){setTimeout(r,10);});
  return [].map.call(document.querySelectorAll('#tv-found a'), function(a){ return [a.textContent, a.href]; });
})()""")
    check.expect(found and found[0][0] == "TDerived", "the filter finds %r for \"tderiv\"" % found)
    if found:
        browser.open(found[0][1])
        entry = browser.wait_for(ENTRY)
        check.expect(entry["id"] == "TDerived", "the filter's link lands on %r" % entry["id"])


def check_outline_and_menu(check, browser, site):
    browser.open(url(os.path.join(site, "lib/base.pas.html")))
    items = browser.evaluate(r"""
(function(){
  var o=document.querySelector('details.tv-outline'); o.open=true;
  return new Promise(function(r){ setTimeout(function(){
    r([].map.call(o.querySelectorAll('h2, a'), function(a){ return a.textContent + (a.hash || ''); })); }, 50); });
})()""")
    for item in ("Types", "TBase#TBase", "Area#TBase.Area", "Add#TBase.Add-2", "Routines", "Show#Show",
                 "Constants", "Limit#Limit"):
        check.expect(item in items, "the outline has no %r: %r" % (item, items))
    menu = browser.evaluate(r"""
(function(){
  var line=document.getElementById('L3'), r=line.getBoundingClientRect();
  line.dispatchEvent(new MouseEvent('click', {bubbles: true, clientX: r.left + 4, clientY: r.top + 4}));
  var m=document.querySelector('.tv-menu');
  return [location.hash, m ? [].map.call(m.children, function(c){ return [c.textContent, c.href || '']; }) : null,
          document.querySelector('a.tv-source').href,
          m ? [getComputedStyle(m).backgroundColor, getComputedStyle(document.body).backgroundColor] : null];
})()""")
    check.expect(menu[0] == "#L3", "a click on line 3's number leads to %r" % menu[0])
    want = [["Copy the link to line 3", ""],
            ["Line 3 in the repository", "https://example.org/repo/blob/main/lib/base.pas#L3"]]
    check.expect(menu[1] == want, "line 3's menu reads %r" % menu[1])
    check.expect(menu[2] == "https://example.org/repo/blob/main/lib/base.pas#L1", "the header's source: %r" % menu[2])
    # Over the listing, the menu hides what is under it.
    check.expect(menu[3] and menu[3][0] == menu[3][1], "the line menu is on %r" % menu[3])


def check_external(check, browser, app, site):
    browser.open(url(os.path.join(app, "app.lpr.html")))
    browser.evaluate("[].filter.call(document.querySelectorAll('pre a'), function(a){"
                     "return a.textContent=='base';})[0].click()")
    landed = browser.wait_for("location.href.indexOf('base.pas.html')>=0 && location.href")
    check.expect(landed == url(os.path.join(site, "lib/base.pas.html")), "the unit base leads to %r" % landed)
    browser.open(url(os.path.join(app, "app.lpr.html")))
    browser.evaluate("[].filter.call(document.querySelectorAll('pre a'), function(a){"
                     "return a.textContent=='SysUtils';})[0].click()")
    said = browser.wait_for("document.getElementById('tv-count') && document.getElementById('tv-count').textContent")
    check.expect(said == "No unit sysutils in this tree.", "a unit neither site has reads %r" % said)


def main():
    cli = sys.argv[1]
    if not chromium():
        print("Chromium is missing (Debian: chromium); skipping")
        sys.exit(77)
    with tempfile.TemporaryDirectory(prefix="tessivo-site-browser-") as work:
        for sources, folder in ((SOURCES, "tree"), (APP, "app")):
            for place, text in sources.items():
                path = os.path.join(work, folder, place)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
        site, app = os.path.join(work, "site"), os.path.join(work, "appsite")
        run(cli, ["-q", "--format", "css", "--dark-scheme", "twilight", "--source-url", SOURCE_URL,
                  os.path.join(work, "tree"), "-d", site])
        run(cli, ["-q", "--format", "css", "--external-units", "../site", os.path.join(work, "app"), "-d", app])
        browser = Browser()
        check = Check(browser)
        try:
            for place in SOURCES:
                check_looks(check, browser, cli, work, site, place)
            check_landing(check, browser, site)
            check_entries(check, browser, site)
            check_filter(check, browser, site)
            check_outline_and_menu(check, browser, site)
            check_external(check, browser, app, site)
        finally:
            browser.close()
        print("%d problems" % len(check.problems))
    sys.exit(1 if check.problems else 0)


if __name__ == "__main__":
    main()
