"""Rows of the page's stream list beside the audio tracks, against ondrel-cli
given the same streams. Subtitle files: a hand-written SRT and
ASS file dropped onto the page in headless Chromium, read in the worker, and
counted as ondrel-cli --add-file counts the same file (the bits of every
value, through the page's module given the file's bytes, and the rate the
page shows); the address names the file and holds none of it.
A chapter count, as --chapters takes it, with the muxers that write chapters.
    stream_rows_test.py SITE ONDREL-CLI"""

import base64
import json
import os
import subprocess
import sys
import tempfile
import unittest

from page_input import PageTestCase
from containers_test import AT_ADDRESS, PLAN_VALUE_BITS, bits, flat

SITE = CLI = None
SRT = ("1\n00:00:01,000 --> 00:00:02,500\nHello there.\n\n"
       "2\n00:00:03,000 --> 00:00:05,000\nTwo lines\nof text.\n\n"
       "3\n00:00:07,250 --> 00:00:09,000\n<i>Last.</i>\n")
ASS = ("[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n"
       "Format: Name, Fontname, Fontsize\nStyle: Default,Arial,20\n\n[Events]\n"
       "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
       "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,One\n"
       "Dialogue: 0,0:00:04.00,0:00:06.50,Default,,0,0,0,,{\\b1}Two{\\b0}\\Nlines\n")
# (container label, its options, file)
CASES = [
    ("Matroska (ffmpeg)", ["--container", "mkv"], "film.srt"),
    ("Matroska (mkvmerge)", ["--container", "mkv", "--muxer", "mkvmerge"], "film.srt"),
    ("MP4 (ffmpeg)", ["--container", "mp4"], "film.srt"),
    ("Matroska (mkvmerge)", ["--container", "mkv", "--muxer", "mkvmerge"], "film.ass"),
    ("MP4 (ffmpeg)", ["--container", "mp4"], "film.ass"),
]
INPUTS = ["--frames", "250", "--fps", "25", "--size", "10MB", "--a-tracks", "0"]

# The page's address in a module of its own, the file's bytes read by the
# module's subtitle reader: each value's bits.
MODULE_VALUES = """(async (data) => {
  const bytes = Uint8Array.from(atob(data), c => c.charCodeAt(0));
  let m;
  const read_file = (offset, at, count) => {
    const part = bytes.subarray(offset, offset + count);
    new Uint8Array(m.memory.buffer, at, part.length).set(part);
    return part.length;
  };
  const imports = new Proxy({}, {get: (_, name) => name === 'ondrel' ? {read_file} : new Proxy({}, {get: () => () => 52})});
  m = (await WebAssembly.instantiateStreaming(fetch('ondrel.wasm'), imports)).instance.exports;
""" + AT_ADDRESS + """  m.remove_subtitles(0);
  const reading = new Uint8Array(m.memory.buffer, m.read_subtitles(bytes.length), m.subtitle_size()).slice();
  io().set(reading);
  io()[reading.length] = 0;
  if (!m.take_subtitles()) return 'refused';
""" + PLAN_VALUE_BITS + "})(%s)"


# The page's address in a module of its own: each value's bits.
CHAPTER_VALUES = """(async () => {
  const stubs = new Proxy({}, {get: () => new Proxy({}, {get: () => () => 52})});
  const m = (await WebAssembly.instantiateStreaming(fetch('ondrel.wasm'), stubs)).instance.exports;
""" + AT_ADDRESS + PLAN_VALUE_BITS + "})()"


class StreamRowsTest(PageTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.files = tempfile.TemporaryDirectory(prefix="ondrel-subtitles-test-")
        for name, text in (("film.srt", SRT), ("film.ass", ASS), ("notes.txt", "no subtitles\n")):
            with open(os.path.join(cls.files.name, name), "w") as f:
                f.write(text)

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.files.cleanup()

    def choose_muxer(self, label):
        page = self.page
        self.assertTrue(page.focus("container"))
        labels = page.js("[...document.getElementById('container').options].map(o => o.text)")
        for _ in range(len(labels)):
            now = page.js("document.getElementById('container').selectedIndex")
            if labels[now] == label:
                return
            page.arrow(down=now < labels.index(label))
        self.fail(f"no container {label}")

    def enter(self, label):
        page = self.page
        page.open()
        self.choose_muxer(label)
        page.click("by-frames")
        page.replace("frames", "250")
        page.replace("fps", "25")
        page.replace("a-tracks", "0")
        page.replace("size-preset", "10 MB")

    def drop(self, name):
        rows = self.page.js("document.querySelectorAll('#subtitles li').length")
        self.page.drop_file("add-subtitles", os.path.join(self.files.name, name))
        self.browser.wait_for(f"document.querySelectorAll('#subtitles li').length > {rows}"
                              " || !document.getElementById('problem').hidden", timeout=20)

    def test_a_dropped_file_counts_as_add_file_counts_it(self):
        page = self.page
        for label, options, name in CASES:
            with self.subTest(container=label, file=name):
                self.enter(label)
                before = page.js("document.getElementById('bitrate').textContent")
                self.drop(name)
                path = os.path.join(self.files.name, name)
                printed = json.loads(subprocess.run([CLI] + options + INPUTS + ["--add-file", path, "--json"],
                                                    capture_output=True, text=True, check=True).stdout)
                shown = page.js("document.getElementById('bitrate').textContent")
                self.assertEqual(shown, printed["bitrate"])
                self.assertNotEqual(shown, before)
                with open(path, "rb") as f:
                    data = json.dumps(base64.b64encode(f.read()).decode())
                expected = {k: bits(v) for k, v in flat(printed["values"]).items()}
                self.assertEqual(page.js(MODULE_VALUES % data), expected)

    def test_the_address_names_the_file_and_holds_none(self):
        page = self.page
        self.enter("Matroska (ffmpeg)")
        without = page.js("document.getElementById('bitrate').textContent")
        self.drop("film.srt")
        address = page.snapshot()["address"]
        self.assertIn("subtitle1=film.srt", address)
        self.assertNotIn("Hello", address)
        page.open(address)
        self.assertEqual(page.js("document.querySelector('#subtitles li').textContent"),
                         "film.srt: drop it again for its events Remove")
        self.assertEqual(page.js("document.getElementById('bitrate').textContent"), without)
        self.assertTrue(page.focus("subtitle1-remove"))
        page.key(" ", "Space", 32, text=" ")
        self.assertNotIn("subtitle1=", page.snapshot()["address"])

    def test_a_subtitle_named_already_takes_its_own_row(self):
        page = self.page
        self.enter("Matroska (ffmpeg)")
        self.drop("film.srt")
        counted = page.js("document.getElementById('bitrate').textContent")
        page.open(page.snapshot()["address"])
        # Named by the address, then read: dropped again, each time into its row.
        for shown in ("film.srt: drop it again for its events Remove", "film.srt Remove"):
            self.assertEqual(page.js("[...document.querySelectorAll('#subtitles li')].map(li => li.textContent)"), [shown])
            page.drop_file("add-subtitles", os.path.join(self.files.name, "film.srt"))
            self.browser.wait_for("document.getElementById('subtitles-progress').hidden", timeout=20)
            self.assertEqual(page.js("[...document.querySelectorAll('#subtitles li')].map(li => li.textContent)"),
                             ["film.srt Remove"])
            self.assertEqual(page.js("document.getElementById('bitrate').textContent"), counted)
        self.assertIn("&subtitle1=film.srt", page.snapshot()["address"])
        self.assertNotIn("subtitle2=", page.snapshot()["address"])

    def test_a_chapter_count_as_chapters_takes_it(self):
        page = self.page
        for label, options, shown in [("Matroska (mkvmerge)", ["--container", "mkv", "--muxer", "mkvmerge"], True),
                                      ("MP4 (ffmpeg)", ["--container", "mp4"], True),
                                      ("AVI (ffmpeg)", ["--container", "avi"], False)]:
            with self.subTest(container=label):
                self.enter(label)
                visible = page.js("document.getElementById('chapters').checkVisibility()")
                self.assertEqual(visible, shown)
                if not shown:
                    continue
                before = page.js("document.getElementById('bitrate').textContent")
                page.replace("chapters", "12")
                printed = json.loads(subprocess.run([CLI] + options + INPUTS + ["--chapters", "12", "--json"],
                                                    capture_output=True, text=True, check=True).stdout)
                self.assertEqual(page.js("document.getElementById('bitrate').textContent"), printed["bitrate"])
                self.assertNotEqual(printed["bitrate"], before)
                self.assertIn("chapters=12", page.snapshot()["address"])
                expected = {k: bits(v) for k, v in flat(printed["values"]).items()}
                self.assertEqual(page.js(CHAPTER_VALUES), expected)

    def test_refusals(self):
        page = self.page
        self.enter("Matroska (ffmpeg)")
        self.drop("notes.txt")
        self.assertEqual(page.js("document.getElementById('problem').textContent"),
                         "The reader finds no subtitles (SRT, ASS/SSA or PGS) in notes.txt.")
        self.drop("film.srt")
        self.choose_muxer("AVI (ffmpeg)")
        # as ondrel-cli --container avi --add-file refuses it
        self.assertEqual(page.js("document.getElementById('problem').textContent"),
                         "avi takes no subtitles; choose mkv or mp4")


if __name__ == "__main__":
    SITE, CLI = sys.argv.pop(1), sys.argv.pop(1)
    PageTestCase.site = SITE
    unittest.main(verbosity=2)
