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
import ctypes
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse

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


def move_fds(read, write):
    """The browser's end of the pipes as fds 3 and 4, inherited (dup2 onto
    itself would leave an fd closed on exec)."""
    read, write = os.dup(read), os.dup(write)
    # The browser goes when this script does, however it ends.
    ctypes.CDLL(None).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    os.dup2(read, 3)
    os.dup2(write, 4)


class Browser:
    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="tessivo-bench-browser-")
        args = [shutil.which("chromium") or "chromium", "--headless", "--disable-gpu", "--disable-quic",
                "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--remote-debugging-pipe", "--user-data-dir=" + os.path.join(self.work, "profile")]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        args.append("about:blank")
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        self.proc = subprocess.Popen(args, close_fds=False, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL,
                                     preexec_fn=lambda: move_fds(to_browser_r, from_browser_w))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"], flatten=True)["sessionId"]
        self.call("Page.enable", session=True)
        self.call("Runtime.enable", session=True)
        self.call("Page.addScriptToEvaluateOnNewDocument", session=True, source=WATCH)

    def send(self, method, session, params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        return self.next_id

    def receive(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise RuntimeError("Chromium ended")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=False, **params):
        wanted = self.send(method, session, params)
        while True:
            message = self.receive()
            if message.get("id") == wanted:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def wait_event(self, name, timeout=600):
        end = time.time() + timeout
        while time.time() < end:
            for i, event in enumerate(self.events):
                if event["method"] == name:
                    del self.events[i]
                    return event
            self.events.append(self.receive())
        raise RuntimeError("no %s" % name)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", session=True, expression=expression, awaitPromise=True,
                           returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression[:60], result["exceptionDetails"]))
        return result["result"].get("value")

    def open(self, url):
        self.events.clear()
        self.call("Page.navigate", session=True, url=url)
        self.wait_event("Page.loadEventFired")

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        self.proc.wait(timeout=30)
        shutil.rmtree(self.work, ignore_errors=True)


def declaring_page(site, name):
    """The listing whose anchor for name has the most uses on its entry, as
    (page, anchor's href)."""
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
    return found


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
    browser = Browser()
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
