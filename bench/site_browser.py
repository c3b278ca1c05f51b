#!/usr/bin/env python3
"""How a site made by tessivohtml-cli opens in headless Chromium, from file://
with no server, as a reader meets it:

- for each declaration named, the time from following its name's link on
  the page that declares it to its symbol entry shown with its used-by lines
  (the entry's list of uses opened as a reader would where the page does not
  open it itself);
- the symbol index page's load, and the filter finding "TStrings" typed a
  key at a time (the time of each key until its result is shown).

Chromium is driven through its DevTools protocol over a pipe, so nothing but
the browser is needed.

Usage: site_browser.py SITE [NAME...]   (default names: TStrings Exception
SizeInt FreeAndNil IntToStr)
"""
import glob
import json
import os
import re
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "site"))
from cdp import Browser  # noqa: E402

NAMES = ["TStrings", "Exception", "SizeInt", "FreeAndNil", "IntToStr"]

# Runs in every page from its start: notes when the address's target is shown
# with its uses (window.tvShownAt, ms after the navigation began). A page that
# leaves the uses closed gets its list opened as a reader's click would.
WATCH = r"""
(function(){
  function target(){
    var id=decodeURIComponent(location.hash.slice(1));
    return id?document.getElementById(id):null;
  }
  function check(){
    var t=target();
    if(t){
      var d=t.tagName=="DETAILS"?t:t.querySelector("details");
      if(d&&!d.open&&!window.tvOpened&&document.readyState=="complete"){window.tvOpened=1;d.open=true;}
      var lines=t.querySelectorAll(".tv-uses a[href]");
      if(lines.length){window.tvShownAt=performance.now();window.tvUseCount=lines.length;return;}
      if(!d&&document.readyState=="complete"){window.tvShownAt=performance.now();window.tvUseCount=0;return;}
    }
    requestAnimationFrame(check);
  }
  requestAnimationFrame(check);
})();
"""


def declaring_page(site, name):
    """The listings with an anchor for name, as (page, anchor's href): the
    rtl's first (a whole tree declares many of these names again)."""
    # Attribute values go bare where they need no quotes.
    pattern = re.compile(rb'<a [^>]*?href="?([^" >]*)"?[^>]*? id="?' + re.escape(name.encode()) + rb'[" >]')
    found = []
    for path in sorted(glob.glob(os.path.join(site, "**", "*.html"), recursive=True)):
        if os.path.basename(path) in ("index.html", "symbols.html") or os.sep + "symbols" + os.sep in path:
            continue
        with open(path, "rb") as f:
            data = f.read()
        match = pattern.search(data)
        if match:
            found.append((path, match.group(1).decode()))
    return sorted(found, key=lambda f: (os.sep + "rtl" + os.sep not in f[0] and not f[0].startswith(site + os.sep + "inc"),
                                        f[0]))


def follow(browser, page, href, timeout):
    """Milliseconds from clicking the declaration's name to its entry shown
    with its uses, and how many uses were shown."""
    browser.open("file://" + urllib.parse.quote(page))
    start = time.time()
    browser.evaluate("document.querySelector('a[href=%s]').click()" % json.dumps(href))
    while time.time() - start < timeout:
        time.sleep(0.01)
        try:
            shown = browser.evaluate("[window.tvShownAt, window.tvUseCount, location.href]")
        except RuntimeError:
            continue  # the old page is going
        if shown and shown[0] is not None and shown[2] != "file://" + urllib.parse.quote(page):
            return shown[0], shown[1]
    return None, None


TYPE = r"""
(async function(text){
  var f=document.getElementById('tv-filter'), times=[];
  f.focus();
  for (var c of text){
    var t0=performance.now();
    f.value+=c; f.dispatchEvent(new Event('input',{bubbles:true}));
    for(;;){
      if(f.dataset.shown===undefined||f.dataset.shown===f.value)break;
      await new Promise(function(r){setTimeout(r,2);});
    }
    await new Promise(function(r){requestAnimationFrame(function(){setTimeout(r,0);});});
    times.push(performance.now()-t0);
  }
  var found=[].slice.call(document.querySelectorAll('#tv-found a, #tv-symbols li:not([hidden])>a:first-child'))
    .filter(function(a){return a.textContent===text;}).length;
  return [times, found];
})(%s)
"""


def main():
    site = os.path.abspath(sys.argv[1])
    names = sys.argv[2:] or NAMES
    browser = Browser([WATCH])
    try:
        symbols = os.path.join(site, "symbols.html")
        start = time.time()
        browser.open("file://" + urllib.parse.quote(symbols))
        print("symbols.html (%.1f MB): loaded in %.2f s" % (os.path.getsize(symbols) / 1e6, time.time() - start))
        times, found = browser.evaluate(TYPE % json.dumps("TStrings"))
        print("filter \"TStrings\": %s ms per key, %.0f ms in all; %d match%s named TStrings" %
              (" ".join("%.0f" % t for t in times), sum(times), found, "" if found == 1 else "es"))
        for name in names:
            pages = declaring_page(site, name)
            if not pages:
                print("%-12s no anchor on any page" % name)
                continue
            page, href = pages[0]
            ms, uses = follow(browser, page, href, 180)
            where = os.path.relpath(page, site)
            if ms is None:
                print("%-12s %s: its entry was not shown within 180 s" % (name, where))
            else:
                print("%-12s %s: entry with %d use lines shown %.0f ms after the click" % (name, where, uses, ms))
    finally:
        browser.close()


if __name__ == "__main__":
    main()
