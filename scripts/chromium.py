"""The web page over HTTP on 127.0.0.1, and headless Chromium driven over
--remote-debugging-pipe (the DevTools protocol: NUL-ended JSON messages, read
by the browser from file descriptor 3 and written to 4). Standard library only.

    chromium.py serve SITE            serve on port 8000 or the next free one
    chromium.py screenshot SITE PNG   the page with a muxer chosen and three audio
                                      tracks, as a picture at 1280 px
    chromium.py bench SITE [LOADS]    load to first result beside a blank page's load
    chromium.py prerender PAGE SITE   SITE/index.html: PAGE as it stands once its
                                      module has shown the start-up state
"""

import base64
import functools
import http.server
import json
import os
import re
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site, port=0, quiet=True, page=None):
    """Starts a server of the folder in a thread; the first free port from
    `port` on (any free one for 0); `page`, a file served for "/" in place of
    the folder's index.html. Returns (server, url)."""
    base = QuietHandler if quiet else http.server.SimpleHTTPRequestHandler

    class Handler(base):
        def translate_path(self, path):
            if page and path.split("?")[0] == "/":
                return page
            return super().translate_path(path)

    handler = functools.partial(Handler, directory=site)
    for candidate in ([0] if port == 0 else range(port, port + 100)):
        try:
            server = http.server.ThreadingHTTPServer(("127.0.0.1", candidate), handler)
            break
        except OSError:
            continue
    else:
        raise OSError(f"no free port from {port} on")
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


class ProtocolError(Exception):
    pass


class Chromium:
    """One headless browser with one page; every call waits for its answer."""

    def __init__(self, width=1000, height=1000):
        self.profile = tempfile.mkdtemp(prefix="ondrel-chromium-")
        to_browser, self.commands = os.pipe()
        self.answers, from_browser = os.pipe()
        args = ["chromium", "--headless", "--remote-debugging-pipe", "--disable-gpu",
                "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--hide-scrollbars",
                f"--user-data-dir={self.profile}", f"--window-size={width},{height}",
                "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")

        def pipes_on_3_and_4():
            high_in, high_out = os.dup(to_browser), os.dup(from_browser)
            os.dup2(high_in, 3)
            os.dup2(high_out, 4)

        self.process = subprocess.Popen(args, preexec_fn=pipes_on_3_and_4, close_fds=False,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser)
        os.close(from_browser)
        self.buffer = b""
        self.events = []
        self.next_id = 0
        self.session = None
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"],
                                 flatten=True)["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")

    def close(self):
        try:
            self.call("Browser.close", session=False)
        except (ProtocolError, OSError):
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.commands)
        os.close(self.answers)
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *args):
        self.close()

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.answers], [], [], left)[0]:
                raise ProtocolError("no answer from the browser in time")
            chunk = os.read(self.answers, 1 << 20)
            if not chunk:
                raise ProtocolError("the browser closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, timeout=60, session=True, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.commands, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            answer = self._read_message(deadline)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise ProtocolError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            if "method" in answer:
                self.events.append(answer)

    def wait_event(self, method, timeout=60):
        """The first event of this name since the last wait for it."""
        deadline = time.monotonic() + timeout
        while True:
            for i, event in enumerate(self.events):
                if event["method"] == method:
                    del self.events[i]
                    return event.get("params", {})
            self.events.append(self._read_message(deadline))

    def evaluate(self, expression, timeout=60):
        result = self.call("Runtime.evaluate", timeout=timeout, expression=expression,
                           awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in result:
            raise ProtocolError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=60):
        """Polls the expression in the page until it is true, against a deadline."""
        return self.evaluate(
            "new Promise((done, fail) => { const end = performance.now() + %d;"
            " (function poll() { if (%s) done(true);"
            " else if (performance.now() > end) fail(new Error('timed out: ' + %s));"
            " else requestAnimationFrame(poll); })(); })"
            % (timeout * 1000, expression, json.dumps(expression)), timeout=timeout + 10)

    def navigate(self, url):
        self.events.clear()
        self.call("Page.navigate", url=url)
        self.wait_event("Page.loadEventFired")

    def open_page(self, url):
        """Navigates and waits until the module has taken the page over."""
        self.navigate(url)
        self.wait_for("performance.getEntriesByName('ondrel-ready').length")

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png", captureBeyondViewport=True)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))


def video_of_100_mb(folder):
    """An MP4 of some 100 MB (a few seconds of noise at 25 fps and its AAC
    track, looped by stream copy), made by ffmpeg."""
    clip, path = os.path.join(folder, "clip.mp4"), os.path.join(folder, "100 MB.mp4")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "nullsrc=s=640x360:r=25,geq=random(1)*255:128:128",
                    "-f", "lavfi", "-i", "sine=f=440:r=48000", "-t", "4", "-c:v", "libx264", "-preset", "ultrafast",
                    "-c:a", "aac", clip], check=True)
    loops = 100_000_000 // os.path.getsize(clip)
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-stream_loop", str(loops), "-i", clip, "-c", "copy", path], check=True)
    return path


def bench(site, loads):
    """Median milliseconds from navigation to the page's first result, to the
    module's taking the page over, and to a blank page's load event, loads of
    each taken in turn; then the bytes of the files the page fetched; then
    from choosing a video of 100 MB to its streams shown, of five."""
    blank = tempfile.mkdtemp(prefix="ondrel-blank-")
    with open(os.path.join(blank, "index.html"), "w") as f:
        f.write("<!doctype html><title>blank</title>\n")
    page_server, page_url = serve(site)
    blank_server, blank_url = serve(blank)
    times = {"page": [], "ready": [], "blank": []}
    with Chromium() as browser:
        for i in range(loads):
            browser.open_page(f"{page_url}?{i}")
            page, ready = browser.evaluate(
                "['ondrel-result', 'ondrel-ready'].map(n => performance.getEntriesByName(n)[0].startTime)")
            times["page"].append(page)
            times["ready"].append(ready)
            browser.navigate(f"{blank_url}?{i}")
            times["blank"].append(browser.evaluate(
                "new Promise(done => setTimeout(() => done("
                "performance.getEntriesByType('navigation')[0].loadEventEnd)))"))
        browser.open_page(f"{page_url}?sizes")
        fetched = browser.evaluate("[location.pathname, ...performance.getEntriesByType('resource')"
                                   ".map(e => new URL(e.name).pathname)]")
        video = video_of_100_mb(blank)
        video_bytes = os.path.getsize(video)
        for i in range(5):
            browser.open_page(f"{page_url}?video{i}")
            node = browser.call("Runtime.evaluate", expression="document.getElementById('video-input')")
            browser.call("DOM.setFileInputFiles", files=[video], objectId=node["result"]["objectId"])
            browser.wait_for("performance.getEntriesByName('ondrel-video-read').length")
            times.setdefault("video", []).append(browser.evaluate(
                "performance.measure('read', 'ondrel-video-chosen', 'ondrel-video-read').duration"))
    page_server.shutdown()
    blank_server.shutdown()
    shutil.rmtree(blank)
    files = [(name, os.path.getsize(os.path.join(site, name.lstrip("/") or "index.html")))
             for name in fetched]
    page, ready, empty = (statistics.median(times[k]) for k in ("page", "ready", "blank"))
    print(f"   load to first result {page:.1f} ms, a blank page's load {empty:.1f} ms,"
          f" ratio {page / empty:.3f}; to the module's taking over (the page answers input)"
          f" {ready:.1f} ms, ratio {ready / empty:.3f}")
    listed = ", ".join(f"{(n.lstrip('/') or 'index.html')} {size}" for n, size in files)
    print(f"   the page's files: {sum(s for _, s in files)} bytes uncompressed ({listed})")
    print(f"   a video of {video_bytes / 1e6:.0f} MB chosen to its streams shown:"
          f" {statistics.median(times['video']):.1f} ms (the demuxing library {os.path.getsize(os.path.join(site, 'mediabunny.js'))}"
          f" bytes, fetched then)")


# The state as markup: what the module has set as properties becomes the
# attributes the page is parsed with. A list keeps its chosen item alone: the
# module fills the others in.
SNAPSHOT = """(() => {
  for (const el of document.querySelectorAll('input:not([type=file])')) {
    el.defaultValue = el.value;
    el.defaultChecked = el.checked;
  }
  // Taken before any is removed: a list that loses its chosen item chooses another.
  for (const select of document.querySelectorAll('select')) {
    const chosen = select.selectedOptions[0];
    for (const el of [...select.options]) if (el !== chosen) el.remove();
    if (chosen) chosen.defaultSelected = true;
  }
  // The command lines as text alone: the module wraps each word when it
  // takes the page over.
  const lines = document.getElementById('commands');
  lines.textContent = lines.textContent;
  return '<!doctype html>\\n' + document.documentElement.outerHTML + '\\n';
})()"""


def prerender(page, site):
    server, url = serve(site, page=os.path.abspath(page))
    with Chromium() as browser:
        browser.open_page(url)
        html = browser.evaluate(SNAPSHOT)
    server.shutdown()
    # The markup's indentation shows nothing (a line break still parts what
    # it parted): 0.5 KB less.
    html = re.sub(r"\n[ \t]+<", "\n<", html)
    built = os.path.join(site, "index.html")
    with open(built + ".part", "w") as f:
        f.write(html)
    os.replace(built + ".part", built)


# Matroska as ffmpeg writes it, three rows of audio (the start's AC3 track
# and two AAC rows added), for 90 minutes at 25 frames a second in 700 MB.
EXAMPLE = """(() => {
  const $ = id => document.getElementById(id);
  const set = (el, value, type) => { el.value = value; el.dispatchEvent(new Event(type)); };
  $('container').selectedIndex = [...$('container').options].findIndex(o => o.text === 'Matroska (ffmpeg)');
  $('container').dispatchEvent(new Event('change'));
  set($('size-preset'), '700 MB', 'input');
  set($('hours'), '1', 'input');
  set($('minutes'), '35', 'input');
  set($('seconds'), '12', 'input');
  set($('resolution'), '1920x1080', 'input');
  $('add-track').click();
  $('add-track').click();
  set($('track1-rate'), '96', 'input');
})()"""


def main(argv):
    if len(argv) >= 3 and argv[1] == "serve":
        server, url = serve(argv[2], 8000, quiet=False)
        print(f"Serving {argv[2]} at {url} (Ctrl+C stops)", flush=True)
        try:
            threading.Event().wait()
        except KeyboardInterrupt:
            server.shutdown()
        return 0
    if len(argv) == 4 and argv[1] == "screenshot":
        server, url = serve(argv[2])
        with Chromium(width=1280, height=900) as browser:
            browser.open_page(url)
            browser.evaluate(EXAMPLE)
            shown = browser.evaluate("[document.getElementById('bitrate').textContent,"
                                     " getComputedStyle(document.getElementById('bitrate')).color]")
            browser.screenshot(argv[3])
        server.shutdown()
        print(f"Bit rate shown: {shown[0]} in {shown[1]}")
        print(f"Screenshot of the page: {argv[3]}")
        return 0
    if len(argv) == 4 and argv[1] == "prerender":
        prerender(argv[2], argv[3])
        return 0
    if len(argv) in (3, 4) and argv[1] == "bench":
        bench(argv[2], int(argv[3]) if len(argv) == 4 else 25)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
