"""Real key and mouse input into the page, and the page's state as it shows
it, for the browser tests."""

import json
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
from chromium import Chromium, serve  # noqa: E402,F401

CTRL = 2

# The state every field of the dialog's shows (the script marks them), by the
# element's id: texts, enable states, choices, the two colours, the caption,
# the bar and the address.
SNAPSHOT = """(() => {
  const state = {};
  for (const el of document.querySelectorAll('main [data-dialog]')) {
    const list = document.getElementById(el.id + '-list');
    const file = document.getElementById(el.id + '-file');
    const f = {};
    if (el.tagName === 'OUTPUT') f.text = el.textContent;
    else if (el.tagName === 'BUTTON') f.pressed = el.getAttribute('aria-pressed') === 'true';
    else if (el.tagName === 'SELECT') f.selection = el.selectedIndex;
    else if (el.type === 'radio' || el.type === 'checkbox') f.checked = el.checked;
    else f.text = el.value;
    if (el.tagName !== 'OUTPUT' && el.tagName !== 'BUTTON') {
      f.enabled = !el.disabled;
      // A combo's list and a size field's file button go with the field.
      for (const part of [list, file]) if (part && part.disabled === f.enabled) f.enabled = 'split';
    }
    state[el.id] = f;
  }
  const colour = id => getComputedStyle(document.getElementById(id)).color;
  const bar = document.getElementById('bar');
  return {fields: state, bitrateColour: colour('bitrate'), sizeColour: colour('size-kb'),
          caption: document.getElementById('caption').textContent, bar: bar.hidden ? '' : bar.getAttribute('aria-label'),
          address: location.hash.slice(1)};
})()"""


# The dialog's start-up state, as an address saved before the page opened on
# a clip of today opens it: what most tests start from.
DIALOG_START = ("size-preset=1529947.9%20%20%20%20D5%2F3&size-mul=1&size-div=1&size-kb=1529947.900"
                "&fps=25.000&by-duration=0&by-frames=1&hours=1&minutes=30&seconds=0.000&frames=135000"
                "&a-tracks=1&a-format=2&a-by-rate=1&a-by-size=0&a-rate=192&a-size=126562.500"
                "&a-il-frames=1&b-tracks=0&b-format=2&b-by-rate=1&b-by-size=0&b-rate=192"
                "&b-size=126562.500&b-il-frames=1&frame-overhead=0&source=presets&mode=xvid")


class Page:
    def __init__(self, browser, url):
        self.browser = browser
        self.url = url
        self.loads = 0

    def open(self, fragment=DIALOG_START):
        """Opens the page at the address (the dialog's start-up state unless
        another is given; "" for the bare address, the page's own start)."""
        # A query of its own makes every opening a new load of the page.
        self.loads += 1
        self.browser.open_page(f"{self.url}?{self.loads}" + (f"#{fragment}" if fragment else ""))

    def js(self, expression):
        return self.browser.evaluate(expression)

    def snapshot(self):
        return self.js(SNAPSHOT)

    def text(self, id):
        return self.snapshot()["fields"][id]["text"]

    def centre(self, id):
        return self.js(f"""(() => {{ const el = document.getElementById({json.dumps(id)});
            el.scrollIntoView({{block: 'center'}});
            const r = el.getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2]; }})()""")

    def click(self, id):
        x, y = self.centre(id)
        call = self.browser.call
        call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", clickCount=1)
        call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", clickCount=1)

    def key(self, key, code, keycode, modifiers=0, commands=None, text=None):
        params = dict(key=key, code=code, windowsVirtualKeyCode=keycode, modifiers=modifiers)
        if commands:
            params["commands"] = commands
        down = dict(params, text=text, unmodifiedText=text) if text else params
        self.browser.call("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown", **down)
        self.browser.call("Input.dispatchKeyEvent", type="keyUp", **params)

    def type(self, text):
        for c in text:
            code = f"Digit{c}" if c.isdigit() else f"Key{c.upper()}" if c.isalpha() else ""
            self.key(c, code, ord(c.upper()) if c.isalnum() else 0, text=c)

    def replace(self, id, text):
        """Clicks into the field, selects all its text and types the new one."""
        self.click(id)
        self.key("a", "KeyA", 65, modifiers=CTRL, commands=["selectAll"])
        if text:
            self.type(text)
        else:
            self.key("Backspace", "Backspace", 8)

    def arrow(self, down=True):
        self.key(*(("ArrowDown", "ArrowDown", 40) if down else ("ArrowUp", "ArrowUp", 38)))

    def tab(self):
        self.key("Tab", "Tab", 9)

    def choose(self, id, label):
        """Tabs to the list, then arrows until it shows the label; False when
        it does not."""
        if not self.focus(id):
            return False
        labels = self.js(f"[...document.getElementById('{id}').options].map(o => o.text)")
        for _ in range(len(labels)):
            now = self.js(f"document.getElementById('{id}').selectedIndex")
            if labels[now] == label:
                return True
            if label not in labels:
                return False
            self.arrow(down=now < labels.index(label))
        return False

    def focused(self):
        return self.js("document.activeElement.id")

    def focus(self, id):
        """Puts the focus on the element by Tab presses alone; False when the
        element is not reached."""
        for _ in range(80):
            if self.focused() == id:
                return True
            self.tab()
        return False

    def focus_after(self, start, id):
        """Clicks into the text field start, then Tabs on to the element."""
        self.click(start)
        for _ in range(4):
            self.tab()
            if self.focused() == id:
                return
        raise AssertionError(f"Tab from {start} does not reach {id}")

    def shows(self, id, text):
        """Waits until the field shows the text: a file's size arrives from an
        event of its own."""
        self.browser.wait_for(f"document.getElementById({json.dumps(id)}).value === {json.dumps(text)}",
                              timeout=20)

    def drop_file(self, id, path, shows=None):
        x, y = self.centre(id)
        data = {"items": [], "files": [path], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.browser.call("Input.dispatchDragEvent", type=kind, x=x, y=y, data=data)
        if shows:
            self.shows(id, shows)

    def choose_file(self, id, path, shows):
        """Chooses the file in the size field's chooser; waits for its size."""
        node = self.browser.call("Runtime.evaluate",
                                 expression=f"document.getElementById('{id}-file-input')")
        self.browser.call("DOM.setFileInputFiles", files=[path],
                          objectId=node["result"]["objectId"])
        self.shows(id, shows)

    def choose_video(self, path):
        """Chooses the file in the video chooser; waits until it is read."""
        node = self.browser.call("Runtime.evaluate", expression="document.getElementById('video-input')")
        self.browser.call("DOM.setFileInputFiles", files=[path], objectId=node["result"]["objectId"])
        self.video_read()

    def video_read(self):
        """Waits until the video chosen or dropped is read."""
        self.browser.wait_for("!document.getElementById('video-note').hidden"
                              " && !document.getElementById('video-note').textContent.startsWith('Reading')", timeout=30)


class PageTestCase(unittest.TestCase):
    """Tests of the page in one headless Chromium for the class, the site
    served from `site` (each test's command line names it before the tests
    run); `window`, the browser's size where the tests want their own."""
    site = None
    window = {}

    @classmethod
    def setUpClass(cls):
        cls.server, cls.url = serve(PageTestCase.site)
        cls.browser = Chromium(**cls.window)
        cls.page = Page(cls.browser, cls.url)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.shutdown()
