"""The site on a plain static server and Debian's headless Chromium driven through the DevTools
protocol: the pieces the web test and the web bench share."""
import base64
import contextlib
import functools
import http.server
import io
import json
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket  # Debian's python3-websocket


class Failure(Exception):
    pass


class StaticServer:
    """The site's folder on 127.0.0.1 at a free port, as any static host serves it: no headers of
    its own (no cross-origin isolation)."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    @property
    def url(self):
        return f"http://127.0.0.1:{self.port}/"

    def close(self):
        """Stops serving (the port is closed); a second call does nothing."""
        if self.httpd is None:
            return
        self.httpd.shutdown()
        self.httpd.server_close()
        self.httpd = None


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def find_chromium():
    """KOVRAT_CHROMIUM, or chromium on PATH."""
    wanted = os.environ.get("KOVRAT_CHROMIUM")
    for name in ([wanted] if wanted else []) + ["chromium", "chromium-browser"]:
        found = shutil.which(name)
        if found:
            return found
    raise Failure("no chromium on PATH (scripts/install-deps web installs Debian's; "
                  "KOVRAT_CHROMIUM names another)")


class Tab:
    """A DevTools session on one page of the browser."""

    def __init__(self, port, target, width, height, scale=1.0, touch=False):
        self.port, self.id = port, target["id"]
        self.events = []
        self.next_id = 0
        self.ws = websocket.create_connection(target["webSocketDebuggerUrl"], timeout=60,
                                              suppress_origin=True)
        for domain in ("Page", "Runtime", "Log"):
            self.call(f"{domain}.enable")
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=touch)
        if touch:
            self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        self.width, self.height, self.scale = width, height, scale

    def call(self, method, **params):
        self.next_id += 1
        mine = self.next_id
        self.ws.send(json.dumps({"id": mine, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == mine:
                if "error" in message:
                    raise Failure(f"{method}: {message['error']}")
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def pump(self, seconds):
        """Takes the events that arrive for a while."""
        end = time.time() + seconds
        self.ws.settimeout(0.05)
        try:
            while time.time() < end:
                try:
                    message = json.loads(self.ws.recv())
                except websocket.WebSocketTimeoutException:
                    continue
                if "method" in message:
                    self.events.append(message)
        finally:
            self.ws.settimeout(60)

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise Failure(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def wait_for(self, expression, what, timeout=60.0):
        end = time.time() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.time() > end:
                raise Failure(f"{what} never happened")
            self.pump(0.1)

    @contextlib.contextmanager
    def navigation(self, what, timeout=60.0):
        """Around whatever makes the page load a new document (a navigation, a reload, the
        page's own location.reload()): on leaving, the new document is there with its script
        context, so that what is asked next is asked of it and not of the page it replaces (which
        answers until the switch, and fails what is asked during it)."""
        mark = len(self.events)
        yield
        end = time.time() + timeout
        while True:
            frame = None
            for e in self.events[mark:]:
                params = e.get("params", {})
                if e["method"] == "Page.frameNavigated" and not params["frame"].get("parentId"):
                    frame = params["frame"]["id"]
                elif (frame and e["method"] == "Runtime.executionContextCreated"
                      and params["context"].get("auxData", {}).get("isDefault")
                      and params["context"]["auxData"].get("frameId") == frame):
                    return
            if time.time() > end:
                raise Failure(f"{what}: the new page never came")
            self.pump(0.1)

    def navigate(self, url):
        with self.navigation(f"going to {url}"):
            self.call("Page.navigate", url=url)

    def reload(self):
        with self.navigation("the reload"):
            self.call("Page.reload", ignoreCache=False)

    def click(self, x, y):
        """A left click at a point in CSS pixels, with the pointer moved there first (the page
        sees a hover before the press, as with a real mouse)."""
        for kind, extra in (("mouseMoved", {}),
                            ("mousePressed", {"button": "left", "clickCount": 1, "buttons": 1}),
                            ("mouseReleased", {"button": "left", "clickCount": 1})):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, **extra)

    def tap(self, x, y):
        self.call("Input.dispatchTouchEvent", type="touchStart",
                  touchPoints=[{"x": x, "y": y, "id": 1}])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def key(self, key, code, key_code):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code,
                      windowsVirtualKeyCode=key_code)

    def screenshot(self, path=None):
        data = base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])
        if path:
            with open(path, "wb") as f:
                f.write(data)
        from PIL import Image
        return Image.open(io.BytesIO(data)).convert("RGB")

    def problems(self):
        """Uncaught exceptions and console errors seen so far."""
        found = []
        for e in self.events:
            method, params = e["method"], e.get("params", {})
            if method == "Runtime.exceptionThrown":
                details = params.get("exceptionDetails", {})
                found.append("uncaught: " + (details.get("exception", {}).get("description")
                                             or details.get("text", "")))
            elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
                found.append("console.error: " + " ".join(
                    str(a.get("value", a.get("description", ""))) for a in params.get("args", [])))
            elif method == "Log.entryAdded" and params.get("entry", {}).get("level") == "error":
                entry = params["entry"]
                found.append(f"log: {entry.get('text')} ({entry.get('url', '')})")
        return found

    def console_lines(self):
        lines = []
        for e in self.events:
            if e["method"] == "Runtime.consoleAPICalled":
                lines.append(" ".join(str(a.get("value", a.get("description", "")))
                                      for a in e["params"].get("args", [])))
        return lines

    def close_socket(self):
        try:
            self.ws.close()
        except Exception:
            pass


class Browser:
    """One headless Chromium with a fresh profile, and a DevTools session on its page (`tab`);
    the session's calls are the browser's (browser.click, browser.screenshot, ...)."""

    def __init__(self, width, height, scale=1.0, touch=False, log=None):
        self.profile = tempfile.mkdtemp(prefix="kovrat-chromium-")
        args = [find_chromium(), "--headless", "--disable-gpu", "--disable-quic",
                "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync",
                "--disable-features=Translate,MediaRouter",
                "--autoplay-policy=user-gesture-required",
                f"--user-data-dir={self.profile}", "--remote-debugging-port=0",
                f"--window-size={width},{height}", "about:blank"]
        # Chromium will not start as root with its sandbox; a player's browser keeps it.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.log = log or open(os.devnull, "w")
        self.process = subprocess.Popen(args, stdout=self.log, stderr=self.log,
                                        stdin=subprocess.DEVNULL)
        self.tab = None
        self.tabs = []
        self.closed = []  # closed tabs: what they reported still counts
        try:
            self.port = self._port()
            pages = [t for t in self._json("list") if t.get("type") == "page"]
            if not pages:
                raise Failure("chromium has no page")
            self.tab = self._connect(pages[0], width, height, scale, touch)
        except Exception:
            self.close()
            raise

    def __getattr__(self, name):
        # Only reached for what the browser itself lacks: the current tab's calls.
        tab = self.__dict__.get("tab")
        if tab is None:
            raise AttributeError(name)
        return getattr(tab, name)

    def _port(self):
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        end = time.time() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if self.process.poll() is not None:
                raise Failure(f"chromium ended at start with status {self.process.returncode}")
            if time.time() > end:
                raise Failure("chromium did not open its DevTools port")
            time.sleep(0.05)
        return open(port_file).read().split()[0]

    def _json(self, what, method="GET"):
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}/json/{what}",
                                         method=method)
        with urllib.request.urlopen(request, timeout=10) as r:
            body = r.read()
        try:
            return json.loads(body)
        except ValueError:
            return body.decode(errors="replace")

    def _connect(self, target, width, height, scale, touch):
        tab = Tab(self.port, target, width, height, scale, touch)
        self.tabs.append(tab)
        return tab

    def open_tab(self, url, width, height, scale=1.0, touch=False):
        """A new tab of the same browser (the same site's storage) at `url`; it becomes the
        current one. The tab opens empty and is sent to `url` once it is listened to, so that the
        page's arrival is seen."""
        target = self._json("new", method="PUT")
        self.tab = self._connect(target, width, height, scale, touch)
        self.tab.navigate(url)
        return self.tab

    def close_tab(self, tab):
        """Closes a tab as a player does (the page's pagehide runs); another tab, if any, becomes
        the current one."""
        self._json("close/" + tab.id)
        tab.close_socket()
        self.tabs.remove(tab)
        self.closed.append(tab)
        if self.tab is tab:
            self.tab = self.tabs[-1] if self.tabs else None

    def use(self, tab):
        """Makes a tab the current one, and the one in front (a tab behind gets no frames)."""
        self.tab = tab
        tab.call("Page.bringToFront")

    def problems(self):
        return [p for tab in self.closed + self.tabs for p in tab.problems()]

    def console_lines(self):
        return [line for tab in self.closed + self.tabs for line in tab.console_lines()]

    def close(self):
        for tab in self.__dict__.get("tabs", []):
            tab.close_socket()
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]
