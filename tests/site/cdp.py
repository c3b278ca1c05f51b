"""Headless Chromium driven through its DevTools protocol over a pipe (no
package but the browser), for the site's checks and benchmarks: open pages,
run script in them, emulate a dark desktop or paper."""
import ctypes
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "documents"))
from browser import chromium  # noqa: E402  (the documents' checks find the browser the same way)


def move_fds(read, write):
    """The browser's end of the pipes as fds 3 and 4, inherited (dup2 onto
    itself would leave an fd closed on exec)."""
    read, write = os.dup(read), os.dup(write)
    # The browser goes when this script does, however it ends.
    ctypes.CDLL(None).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    os.dup2(read, 3)
    os.dup2(write, 4)


class Browser:
    def __init__(self, scripts=()):
        """scripts: run in every page from its start."""
        self.work = tempfile.mkdtemp(prefix="tessivo-browser-")
        args = [chromium() or "chromium", "--headless", "--disable-gpu", "--disable-quic",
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
        for script in scripts:
            self.call("Page.addScriptToEvaluateOnNewDocument", session=True, source=script)

    def send(self, method, session, params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        return self.next_id

    def receive(self, timeout=120):
        while b"\0" not in self.buffer:
            ready, _, _ = select.select([self.from_browser], [], [], timeout)
            if not ready:
                raise RuntimeError("Chromium did not answer in %d s" % timeout)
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
            self.events.append(self.receive(max(1, end - time.time())))
        raise RuntimeError("no %s" % name)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", session=True, expression=expression, awaitPromise=True,
                           returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression[:60], result["exceptionDetails"]))
        return result["result"].get("value")

    def open(self, url):
        """Loads the page afresh (as a reader following a link from
        elsewhere would, a fragment of the page shown included)."""
        self.events.clear()
        self.call("Page.navigate", session=True, url="about:blank")
        self.wait_event("Page.loadEventFired")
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

    def media(self, media="", dark=False):
        """The page as a dark desktop shows it, or on paper (media "print")."""
        self.call("Emulation.setEmulatedMedia", session=True, media=media,
                  features=[{"name": "prefers-color-scheme", "value": "dark" if dark else "light"}])

    def wait_for(self, expression, timeout=30):
        """Waits until expression is true in the page; gives its value."""
        end = time.time() + timeout
        while time.time() < end:
            try:
                value = self.evaluate(expression)
            except RuntimeError:
                value = None  # the page is changing
            if value:
                return value
            time.sleep(0.02)
        raise RuntimeError("timed out waiting for " + expression[:80])

