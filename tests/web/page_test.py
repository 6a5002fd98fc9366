"""The page in headless Chromium with real key and mouse input: typing, the
radio choices, a file dropped and a file chosen, the colours the page shows,
the address round trip, the keyboard alone, the labels a screen reader reads
and a phone's width.  page_test.py SITE"""

import functools
import http.server
import json
import os
import re
import subprocess
import sys
import tempfile
import threading
import unittest

from page_input import Page, PageTestCase
from chromium import EXAMPLE, QuietHandler

BLUE, RED = "rgb(0, 0, 192)", "rgb(240, 0, 0)"
SITE = None
SHOTS = os.environ.get("ONDREL_SCREENSHOTS", ".")  # where the screenshots at 320 and 1280 px go

# WCAG's contrast ratio of an element's text colour against the first
# opaque ground under it, its own or an ancestor's (the page's at the end).
CONTRAST = """((id) => {
  const el = document.getElementById(id) || document.querySelector(`[data-probe="${id}"]`);
  const rgb = text => {
    const n = text.match(/[\\d.]+/g).map(Number);
    return text.startsWith('color(') ? n.slice(0, 3).map(x => x * 255).concat(n[3] ?? 1) : n.slice(0, 3).concat(n[3] ?? 1);
  };
  let ground = null;
  for (let e = el; e && !ground; e = e.parentElement) {
    const b = rgb(getComputedStyle(e).backgroundColor);
    if (b[3] === 1) ground = b;
  }
  ground ??= rgb(getComputedStyle(document.documentElement).backgroundColor);
  const lum = c => c.slice(0, 3).map(x => x / 255).map(x => x <= 0.04045 ? x / 12.92 : ((x + 0.055) / 1.055) ** 2.4)
                    .reduce((s, x, i) => s + x * [0.2126, 0.7152, 0.0722][i], 0);
  const [a, b] = [lum(rgb(getComputedStyle(el).color)), lum(ground)].sort((x, y) => y - x);
  return (a + 0.05) / (b + 0.05);
})(%s)"""


def file_sizes():
    """The rows of the tests' one table of file sizes: bytes and the KB shown."""
    with open(os.path.join(os.path.dirname(__file__), "..", "file_sizes.h")) as f:
        table = f.read().split("FILE_SIZES[] = {", 1)[1].split("};", 1)[0]
    lines = [line for line in table.splitlines() if line.strip()]
    rows = [re.match(r'\s*\{(\d+), "(\d+\.\d{3})", "[^"]*"\},', line) for line in lines]
    assert all(rows), f"a row of file_sizes.h not in the form read here: {lines}"
    return {int(row[1]): row[2] for row in rows}


KB = file_sizes()

# As the page without a container choice wrote it, a typed size of 1000000 KB.
TYPED_ADDRESS = ("size-preset=1529947.9%20%20%20%20D5%2F3&size-mul=1&size-div=1&size-kb=1000000"
                 "&fps=25.000&by-duration=0&by-frames=1&hours=1&minutes=30&seconds=0.000&frames=135000"
                 "&a-tracks=1&a-format=2&a-by-rate=1&a-by-size=0&a-rate=192&a-size=126562.500"
                 "&a-il-frames=1&b-tracks=0&b-format=2&b-by-rate=1&b-by-size=0&b-rate=192"
                 "&b-size=126562.500&b-il-frames=1&frame-overhead=0&source=typed&mode=xvid")


class PageTest(PageTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.files = tempfile.TemporaryDirectory(prefix="ondrel-page-test-")

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.files.cleanup()

    def setUp(self):
        self.page.open()

    def field(self, id):
        return self.page.snapshot()["fields"][id]

    def file_of(self, size):
        path = os.path.join(self.files.name, f"{size}.ac3")
        with open(path, "wb") as f:
            f.truncate(size)  # sparse: a file over 4 GiB costs nothing
        return path

    def assertShows(self, texts, colour=None):
        state = self.page.snapshot()
        self.assertEqual({id: state["fields"][id]["text"] for id in texts}, texts)
        if colour:
            self.assertEqual(state["bitrateColour"], colour)

    def test_startup_values(self):
        self.assertShows({"bitrate": "2124.188", "hours": "1", "minutes": "30", "seconds": "0.000",
                          "size-kb": "1529947.900", "a-il-delay": "40 ms", "b-il-delay": "40 ms",
                          "a-size": "126562.500", "b-size": "126562.500", "frames": "135000",
                          "fps": "25.000", "size-preset": "1529947.9    D5/3"}, BLUE)
        state = self.page.snapshot()
        self.assertEqual(state["caption"], "X V I D  Ondrel")
        enabled = {id: f["enabled"] for id, f in state["fields"].items() if "enabled" in f}
        for id in ("hours", "minutes", "seconds", "a-size", "b-size"):
            self.assertIs(enabled.pop(id), False, id)
        self.assertTrue(all(e is True for e in enabled.values()), enabled)
        # 126562.5 KB of audio and 3164.0625 KB of chunks in 1529947.9 KB
        self.assertEqual(state["bar"], "video 91.521 %, audio 8.272 %, overhead 0.207 %")

    def test_typing_chooses_the_size_source_and_recalculates(self):
        page = self.page
        page.replace("size-kb", "1000000")
        # (1000000 - 129726.5625) x 8.192 / 5400, with 8.192 as a float stores it
        self.assertShows({"bitrate": "1320.237", "size-kb": "1000000"}, BLUE)
        page.click("by-duration")
        self.assertShows({"bitrate": "1320.237", "frames": "135000"})
        page.focus_after("size-preset", "size-preset-list")
        page.arrow()
        self.assertShows({"size-preset": "1147400.9    D5/4", "size-kb": "1147400.900"})
        page.click("by-frames")
        page.replace("frames", "0")
        self.assertShows({"bitrate": "inf", "hours": "0", "minutes": "0", "seconds": "0.000"}, RED)
        # No length: no audio and no overhead, and the video part is the target.
        self.assertEqual(page.snapshot()["bar"], "video 100.000 %, audio 0.000 %, overhead 0.000 %")
        page.replace("frames", "27a0")  # only digits go into a frame count
        self.assertShows({"frames": "270", "bitrate": "870128", "seconds": "10.800"}, RED)
        page.replace("frames", "270000")
        self.assertShows({"bitrate": "673.525", "hours": "3", "minutes": "0"}, BLUE)
        page.replace("size-kb", "100000")  # less than the audio
        self.assertShows({"bitrate": "-121"}, RED)
        self.assertEqual(page.snapshot()["bar"], "")

    def test_the_page_as_built_shows_the_start_up_state_and_keeps_what_is_typed_before_the_module(self):
        page = self.page

        def shown():
            # A list as built holds its chosen item alone: compared by its text.
            state = page.snapshot()
            del state["address"]  # written by the module
            for f in state["fields"].values():
                f.pop("selection", None)
            state["lists"] = page.js("[...document.querySelectorAll('main select')]"
                                     ".map(s => `${s.id}: ${s.selectedOptions[0]?.text}`)")
            return state

        page.open("")
        started = shown()
        # As ondrel-cli --container mp4 --size 10MB --duration 1:00 --fps 25 --a-format aac --a-kbps 128
        self.assertEqual(started["fields"]["bitrate"]["text"], "1199.741")
        release = threading.Event()

        class HeldModule(QuietHandler):
            def do_GET(self):
                if self.path.startswith("/ondrel.wasm"):
                    release.wait(60)
                super().do_GET()

        # A server of its own: a new origin, whose module no cache holds.
        # The page's own start, and an address of the dialog's (each with a size
        # typed; the first as ondrel-cli gives it with --size 8000).
        for fragment, before, typed in (("", started, ("8000", "958.674")), (TYPED_ADDRESS, None, ("1000000", "1320.237"))):
            with self.subTest(address=fragment):
                release.clear()
                held = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(HeldModule, directory=SITE))
                threading.Thread(target=held.serve_forever, daemon=True).start()
                self.browser.events.clear()
                self.browser.call("Page.navigate", url=f"http://127.0.0.1:{held.server_address[1]}/#{fragment}")
                self.browser.wait_event("Page.domContentEventFired")
                self.assertFalse(page.js("performance.getEntriesByName('ondrel-ready').length"))
                if before:
                    self.assertEqual(shown(), before)
                    self.assertTrue(page.js("performance.getEntriesByName('ondrel-result').length"))
                    page.replace("size-kb", typed[0])
                else:
                    # The start-up result is no result for the address's state.
                    self.assertEqual(page.text("bitrate"), "")
                release.set()
                self.browser.wait_for("performance.getEntriesByName('ondrel-ready').length")
                self.assertShows({"bitrate": typed[1], "size-kb": typed[0]}, BLUE)
                if before:
                    self.assertIn("&size-kb=8000&", page.snapshot()["address"])
                    self.assertIn("&container=mp4-ffmpeg&", page.snapshot()["address"])
                else:
                    self.assertEqual(page.snapshot()["address"], TYPED_ADDRESS)
                held.shutdown()
                held.server_close()

    def test_a_module_that_does_not_load_leaves_no_result_shown(self):
        class NoModule(QuietHandler):
            def do_GET(self):
                if self.path.startswith("/ondrel.wasm"):
                    self.send_error(404)
                else:
                    super().do_GET()

        broken = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(NoModule, directory=SITE))
        threading.Thread(target=broken.serve_forever, daemon=True).start()
        try:
            self.browser.navigate(f"http://127.0.0.1:{broken.server_address[1]}/")
            self.browser.wait_for("!document.getElementById('failed').hidden")
            shown = self.page.js("[...document.querySelectorAll('main > *')].filter(el => el.checkVisibility()).map(el => el.id)")
            self.assertEqual(shown, ["caption", "failed"])
        finally:
            broken.shutdown()
            broken.server_close()

    def test_radio_choices_enable_their_fields(self):
        page = self.page
        before = page.snapshot()
        page.click("a-by-size")
        after = page.snapshot()
        self.assertEqual(after["fields"]["a-size"]["enabled"], True)
        self.assertEqual(after["fields"]["a-rate"]["enabled"], False)
        texts = lambda s: {id: f.get("text") for id, f in s["fields"].items()}
        self.assertEqual(texts(after), texts(before))
        page.click("by-duration")
        self.assertEqual([self.field(id)["enabled"] for id in ("hours", "seconds", "frames")],
                         [True, True, False])
        page.replace("fps", "0")
        self.assertShows({"bitrate": "2128.988", "frames": "0", "a-il-delay": "inf ms"}, BLUE)
        page.click("frame-overhead")
        self.assertShows({"bitrate": "2128.988"})  # no frames, no frame overhead
        page.click("by-frames")
        page.replace("fps", "25")
        page.replace("frames", "135000")
        self.assertShows({"bitrate": "2119.388"})
        page.click("mode-xvid")
        self.assertEqual(self.field("frame-overhead")["checked"], False)
        page.click("mode-divx")
        self.assertShows({"bitrate": "2119.388"})
        self.assertEqual(page.snapshot()["caption"], "D I V X  Ondrel")
        page.focus_after("a-tracks", "a-format")
        page.arrow(down=False)
        self.assertEqual(self.field("a-format")["selection"], 1)
        self.assertEqual(self.field("a-il-frames"), {"text": "1", "enabled": False})
        page.arrow()
        self.assertEqual(self.field("a-il-frames"), {"text": "1", "enabled": True})

    def test_file_dropped_and_chosen(self):
        page = self.page
        page.drop_file("a-size", self.file_of(2**20))
        self.assertShows({"a-size": "126562.500", "bitrate": "2124.188"})  # disabled: no pick
        page.click("a-by-size")
        page.drop_file("a-size", self.file_of(2**20), shows=KB[2**20])
        self.assertShows({"a-rate": "1.553"})
        self.assertEqual(page.focused(), "a-size")
        page.choose_file("a-size", self.file_of(1000), shows=KB[1000])
        self.assertShows({"a-rate": "0.001"})
        page.choose_file("a-size", self.file_of(5 * 2**30 + 1), shows=KB[5 * 2**30 + 1])
        self.assertShows({"a-rate": "7953.644"})
        page.click("b-by-size")
        page.drop_file("b-size", self.file_of(2**32), shows=KB[2**32])
        self.assertShows({"b-rate": "6362.915"})

    def test_every_file_size(self):
        page = self.page
        page.click("a-by-size")
        for i, (size, kb) in enumerate(KB.items()):
            pick = page.choose_file if i % 2 else page.drop_file
            pick("a-size", self.file_of(size), shows=kb)

    def test_address_round_trip(self):
        page = self.page
        page.replace("size-kb", "2000000.5")
        page.click("by-duration")
        page.replace("minutes", "45")
        page.replace("b-tracks", "2")
        page.focus_after("b-tracks", "b-format")
        page.arrow(down=False)
        page.click("a-by-size")
        page.replace("a-size", "90000")
        page.click("mode-divx")
        before = page.snapshot()
        self.assertNotEqual(before["fields"]["bitrate"]["text"], "2124.188")
        page.open(before["address"])
        self.assertEqual(page.snapshot(), before)
        # An address edited in place shows its state too.
        page.js(f"location.hash = {before['address'].replace('mode=divx', 'mode=xvid')!r}")
        self.browser.wait_for("document.getElementById('caption').textContent.startsWith('X V I D')")
        self.assertEqual(page.snapshot()["fields"]["bitrate"], before["fields"]["bitrate"])

    def test_an_address_that_does_not_parse_is_ignored(self):
        # Such an address opens the page's own start, as a bare one does.
        self.page.open("")
        bare = self.page.snapshot()
        self.page.open()
        start = self.page.snapshot()
        # Each would show an infinite rate, if it were taken.
        address = start["address"].replace("frames=135000", "frames=0")
        pairs = address.split("&")
        bad = ["nonsense", address + "&extra=1", "&".join(pairs[1:]), address + "&" + pairs[0],
               address.replace("by-frames=1", "by-frames=2"),
               address.replace("by-duration=0", "by-duration=1"),
               address.replace("a-format=2", "a-format=3"),
               address.replace("mode=xvid", "mode=divy"),
               address.replace("size-mul=1", "size-mul=%2"),
               address.replace("size-mul=1", "size-mul=" + "1" * 64),
               address.replace("frames=0", "frames=0%00")]
        for fragment in bad:
            with self.subTest(fragment=fragment[:60]):
                self.page.open(fragment)
                self.assertEqual(self.page.snapshot(), bare)
        self.page.open(address)
        self.assertShows({"bitrate": "inf"}, RED)

    def test_keyboard_alone(self):
        page = self.page
        self.assertTrue(page.focus("frames"))
        page.type("270000")  # the focus by Tab selected the text
        self.assertShows({"frames": "270000", "bitrate": "963.694", "hours": "3"}, BLUE)
        self.assertTrue(page.focus("by-frames"))
        page.arrow(down=False)
        self.assertEqual(self.field("by-duration")["checked"], True)
        self.assertEqual(self.field("hours")["enabled"], True)
        self.assertTrue(page.focus("mode-divx"))
        page.key(" ", "Space", 32, text=" ")
        # 963.694 less 24 bytes for each of 270000 frames: 6328.125 KB, 4.8 kbps
        self.assertShows({"bitrate": "958.894"})
        self.assertEqual(self.field("frame-overhead")["checked"], True)
        reached = set()
        for _ in range(60):
            page.tab()
            reached.add(page.focused())
        controls = page.js("[...document.querySelectorAll('main input:not([type=file]),"
                           " main select, main button, #bitrate')]"
                           ".filter(el => !el.disabled && el.type !== 'radio' && el.checkVisibility())"
                           ".map(el => el.id)")
        self.assertEqual(sorted(set(controls) - reached), [])

    def test_every_control_has_a_name_a_screen_reader_reads(self):
        roles = {"textbox", "combobox", "radio", "checkbox", "button", "status", "image", "generic"}
        for muxer in (False, True):
            if muxer:
                self.browser.evaluate(EXAMPLE)
            self.browser.call("Accessibility.enable")
            nodes = self.browser.call("Accessibility.getFullAXTree")["nodes"]
            self.browser.call("Accessibility.disable")
            named = [(n["role"]["value"], n.get("name", {}).get("value", "")) for n in nodes
                     if n.get("role", {}).get("value") in roles and not n.get("ignored")
                     and (n["role"]["value"] != "generic" or any(
                         p["name"] == "focusable" for p in n.get("properties", [])))]
            self.assertGreater(len(named), 40)
            self.assertEqual([n for n in named if not n[1].strip()], [])
            names = {n[1] for n in named}
            for name in (["Container", "Size limits", "Resolution"] +
                         (["Keyframe interval", "B-frames", "Audio 3 kbps per track", "Remove audio 3",
                           "Remove audio B", "Add audio", "Audio A sample rate in Hz"] if muxer else [])):
                self.assertIn(name, names)

    def test_the_page_fetches_its_four_files_under_150_kb(self):
        fetched = self.page.js("performance.getEntriesByType('resource').map(e => new URL(e.name).pathname)")
        self.assertEqual(sorted(fetched), ["/ondrel.css", "/ondrel.js", "/ondrel.wasm"])
        # and the worker's script, fetched once a file is read; the demuxing
        # library and its licence only once a video is chosen
        first = ["index.html", "ondrel.css", "ondrel.js", "ondrel.wasm", "reader.js"]
        self.assertEqual(sorted(os.listdir(SITE)),
                         sorted(first + ["video_reader.js", "mediabunny.js", "mediabunny-LICENSE.txt"]))
        self.assertLessEqual(sum(os.path.getsize(os.path.join(SITE, name)) for name in first), 150_000)

    def choose_muxer(self, label):
        """Tab to the container list, then arrows until it shows the label."""
        page = self.page
        self.assertTrue(page.focus("container"))
        labels = page.js("[...document.getElementById('container').options].map(o => o.text)")
        self.assertIn(label, labels)
        for _ in range(8):
            now = page.js("document.getElementById('container').selectedIndex")
            if labels[now] == label:
                return
            page.arrow(down=now < labels.index(label))
        self.fail(f"no container {label}")

    def test_an_address_of_the_dialog_page_opens_to_the_same_state(self):
        address = TYPED_ADDRESS
        self.page.open(address)
        self.assertShows({"bitrate": "1320.237", "size-kb": "1000000"}, BLUE)
        state = self.page.snapshot()
        self.assertEqual(state["address"], address)
        self.assertEqual(self.page.js("document.getElementById('container').selectedIndex"), 0)

    def test_a_muxer_keeps_the_inputs_and_hides_what_has_no_meaning(self):
        page = self.page
        page.replace("fps", "24000/1001")
        page.replace("size-preset", "700 MB")
        before = page.snapshot()["fields"]
        # 700e6 bytes are 683593.75 KB; 24000/1001 frames a second
        self.assertEqual(before["size-kb"]["text"], "683593.750")
        self.assertEqual(before["frames"]["text"], "135000")
        self.choose_muxer("MP4 (ffmpeg)")
        visible = lambda id: page.js(f"document.getElementById('{id}').checkVisibility()")
        # Group B, of no tracks, is no row of the muxer's audio.
        for id in ("a-il-frames", "b-il-frames", "frame-overhead", "mode-xvid", "mode-divx", "b-hz"):
            self.assertFalse(visible(id), id)
        for id in ("keyint", "bframes", "a-hz", "add-track"):
            self.assertTrue(visible(id), id)
        after = page.snapshot()["fields"]
        for id in ("size-preset", "size-kb", "fps", "frames", "a-tracks", "a-rate", "a-format"):
            self.assertEqual(after[id], before[id], id)
        self.assertNotEqual(after["bitrate"]["text"], before["bitrate"]["text"])
        # MP4 with B-frames: ctts entries the inputs cannot tell
        self.assertRegex(page.js("document.getElementById('uncertainty').textContent"), r"^± \d+\.\d{3} KB$")
        self.assertIn("container=mp4-ffmpeg", page.snapshot()["address"])
        self.choose_muxer("AVI, the dialog's model")
        self.assertEqual(page.snapshot()["fields"], before)
        self.assertNotIn("container=", page.snapshot()["address"])

    def test_audio_rows_added_and_removed_by_keyboard(self):
        page = self.page
        self.choose_muxer("Matroska (mkvmerge)")
        start = self.field("bitrate")["text"]
        # Group A's row; B's and two of tracks added.
        for _ in range(3):
            self.assertTrue(page.focus("add-track"))
            page.key("Enter", "Enter", 13, text="\r")
        rows = "[...document.querySelectorAll('.groups > fieldset')].filter(f => f.checkVisibility()).map(f => f.id)"
        self.assertEqual(page.js(rows), ["a-row", "b-row", "track1", "track2"])
        self.assertEqual(page.focused(), "track2-format")
        page.arrow()  # AAC to E-AC3
        self.assertEqual(page.js("document.getElementById('track2-format').selectedOptions[0].text"), "E-AC3")
        page.replace("track2-rate", "640")
        self.assertIn("track2-format=eac3&track2-by=kbps&track2-kbps=640", page.snapshot()["address"])
        with_four = self.field("bitrate")["text"]
        self.assertNotEqual(with_four, start)
        # The first row removed: B's row moves into A's fields, the first track's into B's.
        self.assertTrue(page.focus("a-remove"))
        page.key(" ", "Space", 32, text=" ")
        self.assertEqual(page.js(rows), ["a-row", "b-row", "track1"])
        self.assertEqual(page.focused(), "a-format")
        self.assertEqual([self.field(id)["selection"] for id in ("a-format", "b-format")], [3, 3])  # AAC
        # 640 kbps for 5400 s fill 640 x 5400 / 8.192 = 421875 KB a track, which
        # the row shows as a group's row does.
        self.assertIn("tracks=1&track1-format=eac3&track1-by=kbps&track1-kbps=640&track1-kb=421875.000"
                      "&track1-hz=48000", page.snapshot()["address"])
        address = page.snapshot()["address"]
        page.open(address)
        self.assertEqual(page.snapshot()["address"], address)
        self.assertEqual(page.js("[document.getElementById('track1-rate').value, document.getElementById('track1-size')"
                                 ".value, document.getElementById('track1-size').disabled]"), ["640", "421875.000", True])
        # By size, the same rate.
        by_rate = self.field("bitrate")["text"]
        page.click("track1-by-size")
        self.assertEqual(self.field("bitrate")["text"], by_rate)
        page.replace("track1-size", "421876")
        # 421876 x 8.192 / 5400 = 640.0015 kbps
        self.assertIn("track1-by=kb&track1-kbps=640.002&track1-kb=421876", page.snapshot()["address"])
        self.assertNotEqual(self.field("bitrate")["text"], by_rate)
        self.assertTrue(page.js("document.getElementById('track1-rate').disabled"))
        # Every row removed: no audio, group A of no tracks.
        for row in ("track1", "b", "a"):
            self.assertTrue(page.focus(f"{row}-remove"))
            page.key(" ", "Space", 32, text=" ")
        self.assertEqual(page.js(rows), [])
        self.assertEqual(page.focused(), "add-track")
        self.assertIn("a-tracks=0&", page.snapshot()["address"])

    def test_the_bar_gives_each_part_on_hover_and_focus(self):
        page = self.page
        self.choose_muxer("AVI (ffmpeg)")
        parts = page.js("[...document.querySelectorAll('#bar span')].map(s => [s.className, s.title, s.tabIndex])")
        self.assertEqual([p[0] for p in parts][:2], ["video", "audio"])
        # The parts are no stops of the keyboard's: the bar is one, its name all of them.
        self.assertTrue(all(p[2] == -1 for p in parts), parts)
        for kind, title, _ in parts:
            self.assertRegex(title, r"^[a-z A-Z0-9]+: \d+\.\d{3} KB, \d+\.\d{3} %$")
        names = [p[1].split(":")[0] for p in parts]
        self.assertEqual(names[:2], ["video", "audio 1"])
        # By keyboard: Tab reaches the bar once, which names every part.
        stops = []
        for _ in range(120):  # once round the page
            page.tab()
            if stops and page.focused() == stops[0]:
                break
            stops.append(page.js("document.activeElement.parentElement.id === 'bar' ? 'part' : document.activeElement.id"))
            if page.focused() == "bar":
                said = page.js("document.activeElement.getAttribute('aria-label')")
        self.assertEqual([stops.count("bar"), stops.count("part")], [1, 0], stops)
        self.assertEqual(said, ", ".join(f"{t.split(':')[0]} {t.split(', ')[1]}" for _, t, _ in parts))

    def contrast(self, id):
        """The contrast ratio of the element's text against the ground under it."""
        return self.page.js(CONTRAST % json.dumps(id))

    def test_light_and_dark_schemes(self):
        page = self.page
        for scheme in ("light", "dark"):
            with self.subTest(scheme=scheme):
                self.browser.call("Emulation.setEmulatedMedia",
                                  features=[{"name": "prefers-color-scheme", "value": scheme}])
                page.open()
                page.replace("size-kb", "1000000")
                blue = page.snapshot()["bitrateColour"]
                blue_contrast = self.contrast("bitrate")
                page.replace("size-kb", "100000")
                red = page.snapshot()["bitrateColour"]
                red_contrast = self.contrast("bitrate")
                if scheme == "light":
                    # The dialog's own colours, whose red reads at 4.46:1 on white.
                    self.assertEqual((blue, red), (BLUE, RED))
                    self.assertGreaterEqual(blue_contrast, 4.5)
                    self.assertGreaterEqual(red_contrast, 4.4)
                else:
                    self.assertNotEqual(blue, BLUE)
                    self.assertGreaterEqual(min(blue_contrast, red_contrast), 4.5)
                self.choose_muxer("Matroska (ffmpeg)")
                page.js("document.getElementById('add-track').click()")
                texts = page.js("[...document.querySelectorAll('main label, main legend, main .help, main output,"
                                " main input:not([type]), main select, main button, main h1, #problem, .track-name')]"
                                ".filter(el => el.checkVisibility() && !el.disabled && el.textContent + el.value !== ''"
                                " && !el.matches('.combo select'))"  # a combo's list shows only its arrow
                                ".map((el, i) => el.id || (el.dataset.probe = 'probe' + i))")
                # In the light scheme the two results keep the dialog's colours, measured above.
                exempt = {"bitrate", "size-kb"} if scheme == "light" else set()
                low = {t: c for t in texts if t not in exempt and (c := self.contrast(t)) < 4.5}
                self.assertEqual(low, {})
        self.browser.call("Emulation.setEmulatedMedia", features=[])

    def test_320_and_1280_pixels_wide(self):
        for width in (320, 1280):
            with self.subTest(width=width):
                self.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=900,
                                  deviceScaleFactor=1, mobile=width < 400)
                try:
                    self.page.open()
                    self.browser.evaluate(EXAMPLE)
                    self.assertEqual(self.page.js("document.querySelectorAll('#tracks > fieldset').length"), 1)
                    self.assertLessEqual(self.page.js("document.documentElement.scrollWidth"), width)
                    wide = self.page.js(f"[...document.querySelectorAll('main *')].filter(el => el.checkVisibility()"
                                        f" && el.getBoundingClientRect().right > {width} + 0.5)"
                                        f".map(el => el.id || el.className || el.tagName)")
                    self.assertEqual(wide, [])
                    self.browser.screenshot(os.path.join(SHOTS, f"web-{width}.png"))
                finally:
                    self.browser.call("Emulation.clearDeviceMetricsOverride")

    def test_a_server_that_does_not_say_application_wasm(self):
        class OctetStream(QuietHandler):
            extensions_map = dict(QuietHandler.extensions_map, **{".wasm": "application/octet-stream"})

        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(OctetStream, directory=SITE))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        path = os.path.join(self.files.name, "short.mp3")
        with open(path, "wb") as f:
            f.write((bytes([0xFF, 0xFB, 0x90, 0x64]) + bytes(413)) * 1000)
        try:
            self.browser.open_page(f"http://127.0.0.1:{server.server_address[1]}/")
            self.choose_muxer("Matroska (ffmpeg)")
            self.page.click("a-by-size")
            self.page.drop_file("a-size", path, shows="407.227")  # read by the worker's module too
            self.assertEqual(self.page.js("document.getElementById('a-file-note').textContent"),
                             "short.mp3: its frames, as the muxer stores them")
        finally:
            server.shutdown()
            server.server_close()

    def test_a_100_mb_audio_file_read_in_the_worker_while_the_page_answers(self):
        # 239808 MPEG-1 layer III frames of 417 bytes (128 kbps at 44100 Hz)
        path = os.path.join(self.files.name, "long.mp3")
        with open(path, "wb") as f:
            f.write((bytes([0xFF, 0xFB, 0x90, 0x64]) + bytes(413)) * 239808)
        page = self.page
        self.choose_muxer("Matroska (ffmpeg)")
        page.replace("size-preset", "700 MB")
        page.click("a-by-size")
        page.replace("resolution", "1920x108")
        page.drop_file("a-size", path)
        # The read under way, as its progress says: some of it read, not all.
        progress = "document.getElementById('a-size-progress')"
        self.browser.wait_for(f"{progress}.value > 0 || {progress}.hidden")
        self.assertEqual(page.js(f"[!{progress}.hidden, {progress}.value > 0]"), [True, True])
        bpp = "document.getElementById('bpp').textContent"
        before = page.js(bpp)
        page.type("0")  # into the resolution field, which keeps the focus
        # The key changes the result while the read goes on: what the page
        # shows once it has answered, or once the read is over.
        self.browser.wait_for(f"(window.answered = [{bpp}, !{progress}.hidden, {progress}.value])"
                              f" && ({bpp} !== {json.dumps(before)} || {progress}.hidden)")
        answered, reading, read = page.js("window.answered")
        self.assertNotEqual(answered, before)
        self.assertTrue(reading and read < 1, f"the read was over ({read}) before the key was answered")
        page.shows("a-size", "97656.188")
        # As ondrel-cli --container mkv --frames 135000 --size 700MB --a-file gives it
        self.assertShows({"bitrate": "884.947"}, BLUE)
        self.assertEqual(self.field("a-format")["selection"], 0)  # the file's MP3
        self.assertEqual(page.js("document.getElementById('a-hz').value"), "44100")
        self.assertTrue(page.js("document.getElementById('a-size-progress').hidden"))
        note = "document.getElementById('a-file-note').textContent"
        self.assertEqual(page.js(note), "long.mp3: its frames, as the muxer stores them")
        # The address names the file and does not hold it: opened again, the
        # group counts by its size until the file is dropped again.
        address = page.snapshot()["address"]
        self.assertIn("&a-file=long.mp3&", address)
        page.open(address)
        self.assertEqual(page.snapshot()["address"], address)
        self.assertEqual(page.js(note), "long.mp3 counted by its size: drop it again for its frames")
        self.assertShows({"a-size": "97656.188"})
        # Sizes typed again: the group is no longer the file's.
        page.replace("a-size", "97656.188")
        self.assertTrue(page.js("document.getElementById('a-file-note').hidden"))
        self.assertNotIn("a-file=", page.snapshot()["address"])

    def test_a_dropped_video_gives_its_length_rate_and_size(self):
        # A name longer than a field's text: the command lines name it whole.
        name = "A clip of the year, its name longer than any field of the page holds – 64x48.webm"
        path = os.path.join(self.files.name, name)
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc=size=64x48:rate=25:duration=3", "-c:v", "libvpx", path], check=True)
        page = self.page
        self.choose_muxer("Matroska (ffmpeg)")
        page.drop_file("caption", path)
        self.browser.wait_for("document.getElementById('video-note').textContent.includes('(WebM)')", timeout=30)
        self.assertShows({"hours": "0", "minutes": "0", "seconds": "3.000", "frames": "75"})
        self.assertEqual(self.field("by-frames")["checked"], True)
        self.assertEqual([page.js(f"document.getElementById('{id}').value") for id in ("fps", "resolution")],
                         ["25/1", "64x48"])
        self.assertIn(name, page.js("document.getElementById('video-note').textContent"))
        self.assertIn(f"ffmpeg -i '{name}' ", page.js("document.getElementById('commands').textContent"))

    def test_phone_width(self):
        self.browser.call("Emulation.setDeviceMetricsOverride", width=360, height=740,
                          deviceScaleFactor=2, mobile=True)
        try:
            self.page.open()
            width = self.page.js("document.documentElement.scrollWidth")
            self.assertLessEqual(width, 360)
            hidden = self.page.js("[...document.querySelectorAll('main input:not([type=file]), main select')]"
                                  ".filter(el => el.getBoundingClientRect().right > 360).map(el => el.id)")
            self.assertEqual(hidden, [])
            # At a common phone's 390 px, what reads as one stays on one line.
            self.browser.call("Emulation.setDeviceMetricsOverride", width=390, height=844,
                              deviceScaleFactor=3, mobile=True)
            self.page.open()
            for ids in (["size-preset", "size-mul", "size-div"], ["hours", "minutes", "seconds"]):
                tops = self.page.js(f"{json.dumps(ids)}.map(id => document.getElementById(id).getBoundingClientRect().top)")
                self.assertEqual(len(set(tops)), 1, dict(zip(ids, tops)))
        finally:
            self.browser.call("Emulation.clearDeviceMetricsOverride")


if __name__ == "__main__":
    SITE = sys.argv.pop(1)
    PageTestCase.site = SITE
    unittest.main(verbosity=2)
