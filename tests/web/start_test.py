"""The page as people open it, in headless Chromium by real input: today's
start and the dialog's model one choice away, the size limits walked by
keyboard, one live region for the result, the page opened from disk, and
its fields and command lines at a phone's width. Numbers against ondrel-cli.
    start_test.py SITE ONDREL-CLI"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

from page_input import DIALOG_START, PageTestCase

SITE = CLI = None
# Today's start, as the command line takes it.
TODAY = ["--container", "mp4", "--duration", "1:00", "--fps", "25", "--a-format", "aac", "--a-kbps", "128"]

# Every live region of the page with its text: the elements that set
# aria-live to anything but off, or whose role (their own or their tag's) is
# a live one.
LIVE = """[...document.querySelectorAll('*')].filter(el => {
  const live = el.getAttribute('aria-live'), role = el.getAttribute('role');
  if (live) return live !== 'off';
  return ['status', 'alert', 'log'].includes(role) || (el.tagName === 'OUTPUT' && !role);
}).map(el => [el.id, el.getAttribute('aria-live') || el.getAttribute('role') || 'output', el.textContent])"""

# Where the text of the element breaks into lines as shown: the characters
# on each side of every break.
BREAKS = """((id) => {
  const walk = document.createTreeWalker(document.getElementById(id), NodeFilter.SHOW_TEXT), at = [];
  for (let node; (node = walk.nextNode());) for (let i = 0; i < node.length; i++) at.push([node, i]);
  const text = at.map(([node, i]) => node.textContent[i]).join(''), range = document.createRange();
  const top = i => { range.setStart(...at[i]); range.setEnd(at[i][0], at[i][1] + 1); const r = range.getClientRects(); return r.length ? r[0].top : null; };
  const breaks = [];
  let last = top(0);
  for (let i = 1; i < text.length; i++) {
    const t = top(i);
    if (t !== null && last !== null && t > last + 1) breaks.push(text.slice(Math.max(0, i - 8), i) + '|' + text.slice(i, i + 8));
    if (t !== null) last = t;
  }
  return breaks;
})(%s)"""


def cli(*args):
    run = subprocess.run([CLI, *args], capture_output=True, text=True, check=True)
    return run.stdout.strip()


class StartTest(PageTestCase):
    def value(self, id):
        return self.page.js(f"document.getElementById({json.dumps(id)}).value")

    def visible(self, id):
        return self.page.js(f"document.getElementById({json.dumps(id)}).checkVisibility()")

    def choose(self, id, label):
        self.assertTrue(self.page.choose(id, label), f"{id} does not reach {label}")

    def test_the_page_opens_on_a_clip_of_today(self):
        page = self.page
        page.open("")
        # The first thing after the title says what to do.
        first = page.js("[...document.querySelectorAll('main > *')].filter(el => el.checkVisibility())"
                        ".map(el => el.innerText.trim()).filter(t => t)[1]")
        self.assertTrue(first.startswith("Choose or drop the video you want to fit, or type its length"), first)
        self.assertTrue(self.visible("video-input"))
        # The ids the page's tests and its users' scripts know it by.
        ids = ["container", "size-preset", "bitrate", "problem", "commands", "fps", "resolution", "video-format",
               "a-format", "a-tracks", "video-input"]
        self.assertEqual([id for id in ids if not page.js(f"!!document.getElementById('{id}')")], [])
        self.assertEqual(page.js("document.getElementById('container').selectedOptions[0].text"), "MP4 (ffmpeg)")
        fields = page.snapshot()["fields"]
        self.assertEqual({id: fields[id].get("text", fields[id].get("checked")) for id in
                          ("size-preset", "by-duration", "hours", "minutes", "seconds", "a-tracks", "a-rate")},
                         {"size-preset": "10 MB", "by-duration": True, "hours": "0", "minutes": "1",
                          "seconds": "0", "a-tracks": "1", "a-rate": "128"})
        self.assertTrue(all(fields[id]["enabled"] for id in ("hours", "minutes", "seconds")))
        self.assertEqual(page.js("document.getElementById('a-format').selectedOptions[0].text"), "AAC")
        self.assertEqual(fields["bitrate"]["text"], cli(*TODAY, "--size", "10MB"))
        self.assertEqual(page.js("document.getElementById('bitrate').parentElement.innerText.replace(/\\s+/g, ' ').trim()")
                         .split(" kbps")[0], f"Bitrate = {fields['bitrate']['text']}")
        self.assertEqual(page.js("document.querySelector('label[for=size-preset]').textContent"),
                         "Target size: a number in KB, or with a unit")
        # The dialog's own controls are not shown with a muxer.
        for id in ("a-il-frames", "frame-overhead", "mode-xvid", "mode-divx"):
            self.assertFalse(self.visible(id), id)
        # Typed into hours, a whole length goes into the three fields.
        page.replace("hours", "0:05:00")
        page.tab()
        self.assertEqual([self.value(id) for id in ("hours", "minutes", "seconds")], ["0", "05", "00"])
        self.assertEqual(page.text("bitrate"), cli(*TODAY[:2], *TODAY[4:], "--duration", "0:05:00", "--size", "10MB"))

    def test_the_dialogs_model_is_one_choice_away(self):
        page = self.page
        page.open("")
        self.choose("container", "AVI, the dialog's model")
        # Untouched, the page turns to the dialog's start-up state.
        self.assertEqual(page.snapshot()["address"], DIALOG_START)
        self.assertEqual(page.text("bitrate"), "2124.188")
        self.assertEqual(page.js("document.getElementById('caption').textContent"), "X V I D  Ondrel")
        for id in ("a-il-frames", "frame-overhead", "mode-xvid", "mode-divx"):
            self.assertTrue(self.visible(id), id)
        # With a size and a length typed, the choice keeps them.
        page.open("")
        page.replace("size-preset", "700 MB")
        page.replace("hours", "1:30:00")
        page.tab()
        self.choose("container", "AVI, the dialog's model")
        self.assertEqual([self.value(id) for id in ("size-preset", "hours", "minutes")], ["700 MB", "1", "30"])
        # Group A's AAC is no format of the dialog's: its AC3, at the 128 kbps typed.
        self.assertEqual(page.text("bitrate"), cli("--size", "700MB", "--duration", "1:30:00", "--a-kbps", "128"))
        # A bare address opens the page's own start again.
        page.open("")
        self.assertIn("container=mp4-ffmpeg", page.snapshot()["address"])

    def test_the_limits_walked_by_keyboard_choose_only_on_enter_or_leaving(self):
        page = self.page
        page.open("")
        options = page.js("[...document.getElementById('size-limit').options].map(o => [o.text, o.value])")
        self.assertEqual([o[0] for o in options[1:10]],
                         ["8 MB", "10 MB", "25 MB", "50 MB", "100 MB", "500 MB", "1 GB", "2 GB", "4 GB"])
        self.assertIn(["e-mail, 25 MB (about 18 MB of file: base64 takes 4 bytes for 3, and line breaks)", "18 MB"],
                      options)
        self.assertIn("1 MB is 1,000,000 bytes", page.js("document.getElementById('size-limit-help').textContent"))
        start = page.text("bitrate")
        self.assertTrue(page.focus("size-limit"))
        for shown in ("8 MB", "10 MB", "25 MB"):
            page.arrow()
            self.assertEqual(page.js("document.getElementById('size-limit').selectedOptions[0].text"), shown)
            self.assertEqual((self.value("size-preset"), page.text("bitrate")), ("10 MB", start))
        page.key("Enter", "Enter", 13, text="\r")
        self.assertEqual(self.value("size-preset"), "25 MB")
        self.assertEqual(page.text("bitrate"), cli(*TODAY, "--size", "25MB"))
        # Left by Tab, the entry walked to is taken.
        self.assertEqual(page.focused(), "size-limit")
        for _ in range(options.index(["e-mail, 25 MB (about 18 MB of file: base64 takes 4 bytes for 3, and line breaks)",
                                "18 MB"])):
            page.arrow()
        self.assertEqual(self.value("size-preset"), "25 MB")
        page.tab()
        self.assertEqual(self.value("size-preset"), "18 MB")
        self.assertEqual(page.text("bitrate"), cli(*TODAY, "--size", "18MB"))

    def test_the_size_from_a_bit_rate(self):
        page = self.page
        page.open("")
        page.click("from-bitrate")
        page.replace("video-kbps", "1000")
        for duration in ("1:00", "2:00"):
            with self.subTest(duration=duration):
                printed = json.loads(cli(*TODAY[:2], *TODAY[4:], "--duration", duration, "--bitrate", "1000", "--json"))
                self.assertEqual([self.value("size-kb"), page.text("bitrate")], [printed["size_kb"], printed["bitrate"]])
                page.replace("minutes", "2")
        address = page.snapshot()["address"]
        self.assertIn("&video-kbps=1000", address)
        page.open(address)
        self.assertEqual([self.value("size-kb"), self.value("video-kbps")], [printed["size_kb"], "1000"])
        # Chosen no more, the size found stays as typed.
        page.click("from-bitrate")
        page.replace("minutes", "1")
        self.assertEqual(self.value("size-kb"), printed["size_kb"])
        self.assertNotIn("video-kbps", page.snapshot()["address"])

    def test_one_polite_live_region_speaks_the_result(self):
        page = self.page
        page.open("")
        before = page.js(LIVE)
        page.replace("size-preset", "25 MB")
        after = page.js(LIVE)
        changed = [a for a, b in zip(after, before) if a != b]
        self.assertEqual(len(after), len(before))
        self.assertEqual([c[:2] for c in changed], [["said", "polite"]])
        self.assertEqual(changed[0][2], f"Bitrate {page.text('bitrate')} kbps.")
        # A red result says its reason there too.
        page.replace("a-tracks", "99")
        said, problem = page.js("['said', 'problem'].map(id => document.getElementById(id).textContent)")
        self.assertEqual(said, f"Bitrate {page.text('bitrate')} kbps. {problem}")
        self.assertIn("64", said)

    def test_opened_from_disk_it_says_how_to_open_it(self):
        self.browser.navigate("file://" + os.path.join(os.path.abspath(SITE), "index.html"))
        self.browser.wait_for("!document.getElementById('failed').hidden")
        said = self.page.js("document.getElementById('failed').textContent")
        self.assertIn("open it through a web server, for example `python3 -m http.server`", said)
        self.assertNotIn("Reload", said)

    def test_at_320_and_390_px_no_field_cuts_its_text_and_lines_break_at_spaces(self):
        page = self.page
        for width, fragment in ((320, ""), (390, ""), (320, DIALOG_START)):
            with self.subTest(width=width, dialog=bool(fragment)):
                self.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=800,
                                  deviceScaleFactor=2, mobile=True)
                try:
                    page.open(fragment)
                    # The longest texts the fields are filled with: a video's rate and size.
                    page.replace("fps", "30000/1001")
                    page.replace("resolution", "1920x1080")
                    page.js("document.getElementById('add-track').click()")
                    page.replace("b-tracks", "1")
                    cut = page.js("[...document.querySelectorAll('main input:not([type=file]):not([type=radio]):not([type=checkbox])')]"
                                  ".filter(el => el.checkVisibility() && el.scrollWidth > el.clientWidth)"
                                  ".map(el => [el.id, el.value, el.scrollWidth, el.clientWidth])")
                    self.assertEqual(cut, [])
                    self.assertLessEqual(page.js("document.documentElement.scrollWidth"), width)
                    inside = [b for b in page.js(BREAKS % json.dumps("commands"))
                              if not (b.split("|")[0].endswith((" ", "\n")) or b.split("|")[1].startswith(" "))]
                    self.assertEqual(inside, [])
                finally:
                    self.browser.call("Emulation.clearDeviceMetricsOverride")


if __name__ == "__main__":
    SITE, CLI = sys.argv.pop(1), sys.argv.pop(1)
    PageTestCase.site = SITE
    unittest.main(verbosity=2)
