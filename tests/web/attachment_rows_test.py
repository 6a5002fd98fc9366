"""The page's attachment rows against ondrel-cli --attach given files of the
same names and sizes: files chosen through the file input or dropped in
headless Chromium, the bits of every value and the rate the page shows; a row
removed by the keyboard; the address holding each row whole (a reload gives the
same result), and the addresses the page takes; the containers that take no
attachments, and no more streams than ondrel-cli takes.
    attachment_rows_test.py SITE ONDREL-CLI"""

import json
import os
import random
import subprocess
import sys
import tempfile
import unittest
from urllib.parse import quote

from page_input import PageTestCase
from containers_test import bits, flat
import stream_rows_test
from stream_rows_test import INPUTS

SITE = CLI = None
# Generated files: a font, a picture whose name has a blank in it, a font whose
# name is not ASCII (its bytes count), a file of no known type, and a font of a
# name of 200 bytes (longer than a field's text) whose extension gives its type.
LONG = "Lange-Schrift-\u00fc-" + "x" * 179 + ".ttf"
assert len(LONG.encode()) == 200
FILES = {"x.ttf": 23456, "Cover Art.jpg": 4099, "Schrift-\u00fc.otf": 70001, "notes.bin": 1, LONG: 512}
# (container label, its options, the files chosen, the file dropped)
CASES = [
    ("Matroska (ffmpeg)", ["--container", "mkv"], ["x.ttf", "Cover Art.jpg"], "notes.bin"),
    ("Matroska (mkvmerge)", ["--container", "mkv", "--muxer", "mkvmerge"], ["x.ttf", "Schrift-\u00fc.otf", LONG],
     "Cover Art.jpg"),
]

# The page's address in a module of its own: each value's bits.
MODULE_VALUES = stream_rows_test.CHAPTER_VALUES

# The page's module opened at the fragment, then: what it gives (false when
# the fragment is no address).
AT_FRAGMENT = """(async (fragment) => {
  const stubs = new Proxy({}, {get: () => new Proxy({}, {get: () => () => 52})});
  const m = (await WebAssembly.instantiateStreaming(fetch('ondrel.wasm'), stubs)).instance.exports;
  const b = new Uint8Array(m.memory.buffer, m.io(), m.io_size());
  b[new TextEncoder().encodeInto(fragment, b).written] = 0;
  m.start();
  if (!m.load()) return false;
  m.pass(0);
  %s
})(%s)"""
LOADS = "return true;"
PROBLEM = "m.problem(); return new TextDecoder().decode(b.subarray(0, b.indexOf(0)));"
PROBLEM_LINE = "document.getElementById('problem').checkVisibility() && document.getElementById('problem').textContent"


def at_fragment(fragment, then):
    return AT_FRAGMENT % (then, json.dumps(fragment))


ROWS = "[...document.querySelectorAll('#attachments li .track-name')].map(e => e.textContent)"
BITRATE = "document.getElementById('bitrate').textContent"


class AttachmentRowsTest(PageTestCase):
    choose_muxer = stream_rows_test.StreamRowsTest.choose_muxer
    enter = stream_rows_test.StreamRowsTest.enter

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.files = tempfile.TemporaryDirectory(prefix="ondrel-attachments-test-")
        rng = random.Random(28)
        for name, size in FILES.items():
            with open(cls.path(name), "wb") as f:
                f.write(bytes(rng.randrange(256) for _ in range(size)))

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.files.cleanup()

    @classmethod
    def path(cls, name):
        return os.path.join(cls.files.name, name)

    def cli(self, options, names):
        attached = [a for name in names for a in ("--attach", self.path(name))]
        return json.loads(subprocess.run([CLI] + options + INPUTS + attached + ["--json"],
                                         capture_output=True, text=True, check=True).stdout)

    def select_video(self, label):
        page = self.page
        page.js("document.getElementById('video-format').focus()")
        labels = page.js("[...document.getElementById('video-format').options].map(o => o.text)")
        for _ in labels:
            now = page.js("document.getElementById('video-format').selectedIndex")
            if now != labels.index(label):
                page.arrow(down=now < labels.index(label))

    def rows(self):
        return self.page.js(ROWS)

    def wait_rows(self, count):
        self.browser.wait_for(f"document.querySelectorAll('#attachments li').length === {count}", timeout=20)

    def choose(self, names):
        node = self.browser.call("Runtime.evaluate", expression="document.getElementById('attachments-input')")
        self.browser.call("DOM.setFileInputFiles", files=[self.path(n) for n in names],
                          objectId=node["result"]["objectId"])
        self.wait_rows(len(names))

    def drop(self, name):
        rows = len(self.rows())
        self.page.drop_file("add-attachments", self.path(name))
        self.wait_rows(rows + 1)

    def assert_counted_as(self, printed):
        """The rate the page shows, and the bits of every value of its address."""
        page = self.page
        self.assertEqual(page.js(BITRATE), printed["bitrate"])
        expected = {k: bits(v) for k, v in flat(printed["values"]).items()}
        self.assertEqual(page.js(MODULE_VALUES), expected)

    def test_files_count_as_attach_counts_them(self):
        page = self.page
        for label, options, chosen, dropped in CASES:
            with self.subTest(container=label):
                self.enter(label)
                self.assertTrue(page.js("document.getElementById('add-attachments').checkVisibility()"))
                without = page.js(BITRATE)
                self.choose(chosen)
                self.drop(dropped)
                names = chosen + [dropped]
                self.assertEqual(self.rows(), [f"{n}, {FILES[n]} bytes" for n in names])
                printed = self.cli(options, names)
                self.assertNotEqual(printed["bitrate"], without)
                self.assert_counted_as(printed)

                # The address names each file with its bytes: the reload is the same page.
                address = page.snapshot()["address"]
                for i, n in enumerate(names, 1):
                    self.assertIn(f"&attach{i}={quote(n, safe='')}&attach{i}-bytes={FILES[n]}", address)
                page.open(address)
                self.assertEqual(self.rows(), [f"{n}, {FILES[n]} bytes" for n in names])
                self.assert_counted_as(printed)

                # The first row removed by the keyboard: the rest as --attach gives them.
                self.assertTrue(page.focus("attach1-remove"))
                self.assertEqual(page.js("document.activeElement.getAttribute('aria-label')"),
                                 f"Remove attachment {names[0]}, {FILES[names[0]]} bytes")
                page.key(" ", "Space", 32, text=" ")
                self.assertEqual(page.focused(), "add-attachments")
                self.assertEqual(self.rows(), [f"{n}, {FILES[n]} bytes" for n in names[1:]])
                self.assertNotIn(f"attach{len(names)}=", page.snapshot()["address"])
                self.assert_counted_as(self.cli(options, names[1:]))

    def test_as_many_rows_as_streams(self):
        """As many rows as --attach takes files: the stream limit refuses more
        in all, and a file the rows do not take is named in the problem line."""
        page = self.page
        names = [f"f{i}.bin" for i in range(1, 66)]
        for name in names:
            with open(self.path(name), "wb") as f:
                f.write(b"f")
        self.enter("Matroska (ffmpeg)")
        node = self.browser.call("Runtime.evaluate", expression="document.getElementById('attachments-input')")
        self.browser.call("DOM.setFileInputFiles", files=[self.path(n) for n in names],
                          objectId=node["result"]["objectId"])
        self.wait_rows(64)
        self.assertEqual(self.rows(), [f"{n}, 1 bytes" for n in names[:64]])
        self.assertEqual(page.js(PROBLEM_LINE), "Not attached, as the rows are full or a name too long: f65.bin.")
        self.assert_counted_as(self.cli(["--container", "mkv"], names[:64]))
        page.click("add-track")
        self.assertEqual(page.js(PROBLEM_LINE), "A file holds at most 64 streams in all.")
        refused = subprocess.run([CLI, "--container", "mkv", "--add-audio", "aac:128@48000"] + INPUTS +
                                 [a for n in names[:64] for a in ("--attach", self.path(n))],
                                 capture_output=True, text=True)
        self.assertEqual(refused.stderr, "ondrel-cli: --attach: more than 64 streams in all with --container\n")

    def test_containers_that_take_no_attachments(self):
        page = self.page
        self.enter("Matroska (ffmpeg)")
        self.choose(["x.ttf"])
        for label, options in [("MP4 (ffmpeg)", ["--container", "mp4"]), ("AVI (ffmpeg)", ["--container", "avi"]),
                               ("WebM (ffmpeg)", ["--container", "webm", "--vcodec", "vp9"])]:
            with self.subTest(container=label):
                self.choose_muxer(label)
                self.assertFalse(page.js("document.getElementById('attachments-zone').checkVisibility()"))
                # as ondrel-cli refuses them: the page counts none
                refused = subprocess.run([CLI] + options + INPUTS + ["--attach", self.path("x.ttf")],
                                         capture_output=True, text=True)
                self.assertIn(f"--attach: {options[1]} takes no attachments", refused.stderr)
                if options[1] == "webm":
                    self.select_video("VP9")
                self.assert_counted_as(self.cli(options, []))
        # Back to a container that takes them: the row counts again.
        self.choose_muxer("Matroska (ffmpeg)")
        self.select_video("H.264")
        self.assertEqual(self.rows(), [f"x.ttf, {FILES['x.ttf']} bytes"])
        self.assert_counted_as(self.cli(["--container", "mkv"], ["x.ttf"]))

    def test_addresses_with_attachments(self):
        page = self.page
        self.enter("Matroska (ffmpeg)")
        base = page.snapshot()["address"]
        # An address from before, with no attachment pairs, opens as before.
        self.assertNotIn("attach", base)
        self.assertTrue(page.js(at_fragment(base, LOADS)))
        for pairs, loads in [("&attach1=a.ttf&attach1-bytes=10", True),
                             ("&attach1-bytes=10&attach1=a.ttf&attach2=b&attach2-bytes=0", True),
                             ("&attach1=a.ttf", False),
                             ("&attach1-bytes=10", False),
                             ("&attach2=a.ttf&attach2-bytes=10", False),
                             ("&attach1=a.ttf&attach1-bytes=10&attach1=b.ttf", False),
                             ("&attach1=&attach1-bytes=10", False),
                             ("&attach1=a.ttf&attach1-bytes=1e3", False),
                             ("&attach1=a.ttf&attach1-bytes=-1", False),
                             ("&attach01=a.ttf&attach01-bytes=10", False),
                             ("&attach1=a.ttf&attach1-size=10", False)]:
            with self.subTest(pairs=pairs):
                self.assertEqual(page.js(at_fragment(base + pairs, LOADS)), loads)
        # No more streams than ondrel-cli takes: 62 tracks added and 2 files, not 3.
        tracks = "".join(f"&track{i}-format=aac&track{i}-by=kbps&track{i}-kbps=32&track{i}-kb=&track{i}-hz=48000"
                         for i in range(1, 63))
        many = base.replace("&tracks=0", "&tracks=62" + tracks)
        self.assertNotEqual(many, base)
        options = ["--container", "mkv"] + [a for _ in range(62) for a in ("--add-audio", "aac:32@48000")]
        # A subtitle row named by the address but not read counts no stream.
        for files, subtitles, problem in [(2, "", ""), (2, "&subtitle1=film.srt", ""),
                                          (3, "", "A file holds at most 64 streams in all.")]:
            with self.subTest(files=files, subtitles=subtitles):
                pairs = subtitles + "".join(f"&attach{i}=x.ttf&attach{i}-bytes=10" for i in range(1, files + 1))
                self.assertEqual(page.js(at_fragment(many + pairs, PROBLEM)), problem)
                cli = subprocess.run([CLI] + options + INPUTS + ["--attach", self.path("x.ttf")] * files,
                                     capture_output=True, text=True)
                self.assertEqual(cli.stderr, "ondrel-cli: --attach: more than 64 streams in all with --container\n"
                                 if problem else "")
        # The dialog's model takes none.
        page.open()
        dialog = page.snapshot()["address"]
        self.assertTrue(page.js(at_fragment(dialog, LOADS)))
        self.assertFalse(page.js(at_fragment(dialog + "&attach1=a.ttf&attach1-bytes=10", LOADS)))


if __name__ == "__main__":
    SITE, CLI = sys.argv.pop(1), sys.argv.pop(1)
    PageTestCase.site = SITE
    unittest.main(verbosity=2)
