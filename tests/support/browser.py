"""Headless Chromium for tests, driven over its DevTools protocol on a pipe, with nothing but the standard library.

    with Browser(artefacts) as browser:
        browser.open("http://127.0.0.1:8080/logon.htm")
        browser.fill("input[name=szUser]", "operator")
        browser.submit("button[name=bSubmit]")
        browser.screenshot("logon")
"""
import base64
import fcntl
import json
import os
import select
import shutil
import subprocess
import tempfile
import time

PATIENCE = 60  # seconds for any one page; the machine may be loaded


def find_chromium():
    """The browser named by VELMORA_CHROMIUM, else the first Chromium on PATH, else None."""
    named = os.environ.get("VELMORA_CHROMIUM")
    if named:
        return shutil.which(named)
    for name in ("chromium", "chromium-browser", "google-chrome"):
        found = shutil.which(name)
        if found:
            return found
    return None


class BrowserError(Exception):
    pass


class Browser:
    """One page of a fresh profile, on a phone-sized screen. Navigations wait for the page's load event."""

    def __init__(self, artefacts, width=412, height=915):
        self.artefacts = artefacts
        self.profile = tempfile.TemporaryDirectory(prefix="velmora-browser-")
        self.downloads = os.path.join(self.profile.name, "downloads")
        os.makedirs(self.downloads)
        os.makedirs(artefacts, exist_ok=True)
        executable = find_chromium()
        if not executable:
            raise BrowserError("no Chromium found on PATH; VELMORA_CHROMIUM may name one")
        words = [executable, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--remote-debugging-pipe", "--user-data-dir=" + self.profile.name,
                 f"--window-size={width},{height}", "about:blank"]
        # Its sandbox cannot start for root, and a user namespace makes the test root.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            words.insert(1, "--no-sandbox")
        to_browser, self._commands = os.pipe()
        self._answers, from_browser = os.pipe()

        # The browser reads commands on descriptor 3 and writes answers on 4.
        def give_pipes():
            high = [fcntl.fcntl(fd, fcntl.F_DUPFD, 10) for fd in (to_browser, from_browser)]
            for wanted, fd in zip((3, 4), high):
                os.dup2(fd, wanted)

        self.log = open(os.path.join(artefacts, "chromium.log"), "wb")
        self.process = subprocess.Popen(words, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
                                        pass_fds=(3, 4), preexec_fn=give_pipes)
        os.close(to_browser)
        os.close(from_browser)
        self._next_id = 0
        self._pending = b""
        self._events = []
        self.session = None
        try:
            pages = [t for t in self.call("Target.getTargets")["targetInfos"] if t["type"] == "page"]
            target = pages[0]["targetId"] if pages else self.call("Target.createTarget", url="about:blank")["targetId"]
            self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
            self.call("Page.enable")
            # A phone's screen, whose browser honours the pages' viewport.
            self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                      mobile=True)
            self.call("Browser.setDownloadBehavior", session=False, behavior="allow", downloadPath=self.downloads,
                      eventsEnabled=True)
        except Exception:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        if self.process.poll() is None:
            try:
                self.call("Browser.close", session=False, seconds=10)
            except (BrowserError, OSError):
                pass
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        os.close(self._commands)
        os.close(self._answers)
        self.log.close()
        self.profile.cleanup()

    # The protocol: JSON messages ended by a zero byte, answers matched by id, events kept until asked for.
    def _receive(self, deadline):
        while b"\0" not in self._pending:
            if time.monotonic() > deadline:
                raise BrowserError("Chromium did not answer in time")
            if self.process.poll() is not None:
                raise BrowserError(f"Chromium ended with {self.process.returncode}")
            ready, _, _ = select.select([self._answers], [], [], 0.5)
            if ready:
                more = os.read(self._answers, 1 << 20)
                if not more:
                    raise BrowserError("Chromium closed its pipe")
                self._pending += more
        message, _, self._pending = self._pending.partition(b"\0")
        return json.loads(message)

    def call(self, method, session=True, seconds=PATIENCE, **params):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self._commands, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + seconds
        while True:
            answer = self._receive(deadline)
            if answer.get("id") != self._next_id:
                self._events.append(answer)
                continue
            if "error" in answer:
                raise BrowserError(f"{method}: {answer['error'].get('message')}")
            return answer.get("result", {})

    def wait_for_event(self, method, seconds=PATIENCE, where=lambda params: True):
        deadline = time.monotonic() + seconds
        while True:
            for event in self._events:
                if event.get("method") == method and where(event.get("params", {})):
                    self._events.remove(event)
                    return event["params"]
            self._events.append(self._receive(deadline))

    def _loaded_after(self, action):
        self._events = [e for e in self._events if e.get("method") != "Page.loadEventFired"]
        action()
        self.wait_for_event("Page.loadEventFired")

    # What a person does.
    def open(self, url):
        self._loaded_after(lambda: self.call("Page.navigate", url=url))

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def _element(self, selector):
        return f"document.querySelector({json.dumps(selector)})"

    def fill(self, selector, text):
        if not self.evaluate(f"(e => e ? (e.value = {json.dumps(text)}, true) : false)({self._element(selector)})"):
            raise BrowserError("no " + selector)

    def click(self, selector):
        if not self.evaluate(f"(e => e ? (e.click(), true) : false)({self._element(selector)})"):
            raise BrowserError("no " + selector)

    def submit(self, selector):
        """Clicks a button or link that loads a page, and waits for it."""
        self._loaded_after(lambda: self.click(selector))

    def download(self, selector):
        """Clicks what answers with an attachment, and gives the path of the file once it is whole."""
        self.click(selector)
        begun = self.wait_for_event("Browser.downloadWillBegin")
        self.wait_for_event("Browser.downloadProgress",
                            where=lambda p: p["guid"] == begun["guid"] and p["state"] != "inProgress")
        return os.path.join(self.downloads, begun["suggestedFilename"])

    def choose_file(self, selector, path):
        found = self.call("Runtime.evaluate", expression=self._element(selector))["result"]
        if "objectId" not in found:
            raise BrowserError("no " + selector)
        self.call("DOM.setFileInputFiles", files=[path], objectId=found["objectId"])

    def url(self):
        return self.evaluate("location.href")

    def text(self, selector="body"):
        return self.evaluate(f"(e => e ? e.innerText : null)({self._element(selector)})")

    def html(self):
        return self.evaluate("document.documentElement.outerHTML")

    def screenshot(self, name):
        """Keeps the whole page as NAME.png among the artefacts, and gives its path."""
        metrics = self.call("Page.getLayoutMetrics")["cssContentSize"]
        shot = self.call("Page.captureScreenshot", format="png", captureBeyondViewport=True,
                         clip={"x": 0, "y": 0, "width": metrics["width"], "height": metrics["height"], "scale": 1})
        path = os.path.join(self.artefacts, name + ".png")
        with open(path, "wb") as file:
            file.write(base64.b64decode(shot["data"]))
        return path
