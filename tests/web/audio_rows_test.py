"""The muxers' audio as one list of rows, entered in headless Chromium by
real input from the page's start: each row's format, count of tracks and
kbps or KB, against ondrel-cli given the same tracks (the first two rows as
its groups, --a-* and --b-*, the rest as --add-audio, once a track), and the
address opened again; an address saved before the rows, with group B's
tracks, opening to the same rows and number.
    audio_rows_test.py SITE ONDREL-CLI"""

import json
import subprocess
import sys
import unittest

from page_input import PageTestCase

SITE = CLI = None
# The page's start as the command line takes it, but for the container.
START = ["--duration", "1:00", "--fps", "25", "--size", "10MB"]
ROWS = "[...document.querySelectorAll('.groups > fieldset')].filter(f => f.checkVisibility()).map(f => f.id)"

# (what, container, steps from the page's start, the rows shown, ondrel-cli's options)
# Steps: ("add",) clicks Add audio; (id, text) types into a field;
# (id, "@label") picks a list's entry by the arrow keys; (id,) clicks.
CASES = [
    ("one row", "MP4 (ffmpeg)", [], ["a-row"], ["--container", "mp4", "--a-format", "aac", "--a-kbps", "128"]),
    ("two rows of different formats", "MP4 (ffmpeg)",
     [("add",), ("b-format", "@AC3"), ("b-rate", "384")], ["a-row", "b-row"],
     ["--container", "mp4", "--a-format", "aac", "--a-kbps", "128", "--b-tracks", "1", "--b-format", "ac3", "--b-kbps", "384"]),
    ("a row of 3 tracks after two", "Matroska (ffmpeg)",
     [("a-tracks", "2"), ("add",), ("add",), ("track1-tracks", "3"), ("track1-format", "@Opus"),
      ("track1-rate", "96")], ["a-row", "b-row", "track1"],
     ["--container", "mkv", "--a-tracks", "2", "--a-format", "aac", "--a-kbps", "128", "--b-tracks", "1", "--b-format", "aac",
      "--b-kbps", "128"] + ["--add-audio", "opus:96k"] * 3),
    ("a row by size", "MP4 (ffmpeg)", [("a-by-size",), ("a-size", "960")], ["a-row"],
     ["--container", "mp4", "--a-format", "aac", "--a-kb", "960"]),
    # B's row moves into A's fields, the track's row into B's.
    ("the first of three rows removed", "Matroska (mkvmerge)",
     [("add",), ("b-format", "@AC3"), ("add",), ("track1-format", "@E-AC3"), ("track1-rate", "640"),
      ("a-remove",)], ["a-row", "b-row"],
     ["--container", "mkv", "--muxer", "mkvmerge", "--a-format", "ac3", "--a-kbps", "128", "--b-tracks", "1",
      "--b-format", "eac3", "--b-kbps", "640"]),
]

# Matroska with two E-AC3 tracks in group B, as the page wrote it before its
# audio was rows.
OLD_ADDRESS = ("size-preset=1529947.9%20%20%20%20D5%2F3&size-mul=1&size-div=1&size-kb=1529947.900"
               "&fps=25.000&by-duration=0&by-frames=1&hours=1&minutes=30&seconds=0.000&frames=135000"
               "&a-tracks=1&a-format=2&a-by-rate=1&a-by-size=0&a-rate=192&a-size=126562.500"
               "&a-il-frames=1&b-tracks=2&b-format=4&b-by-rate=1&b-by-size=0&b-rate=192"
               "&b-size=126562.500&b-il-frames=1&frame-overhead=0&source=presets&mode=xvid"
               "&container=mkv-ffmpeg&vcodec=h264&keyint=250&bframes=3&a-hz=48000&b-hz=48000&chapters=0&tracks=0")


def cli(*args):
    return subprocess.run([CLI, *args], capture_output=True, text=True, check=True).stdout.strip()


class AudioRowsTest(PageTestCase):
    def pick(self, id, label):
        """Arrow presses on the list until it shows the entry."""
        page = self.page
        page.js(f"document.getElementById({json.dumps(id)}).focus()")
        labels = page.js(f"[...document.getElementById({json.dumps(id)}).options].map(o => o.text)")
        for _ in range(len(labels)):
            now = page.js(f"document.getElementById({json.dumps(id)}).selectedIndex")
            if labels[now] == label:
                return
            page.arrow(down=now < labels.index(label))
        self.fail(f"{id} does not reach {label}")

    def bitrate(self):
        return self.page.js("document.getElementById('bitrate').textContent")

    def test_rows_count_as_the_command_line_counts_the_same_tracks(self):
        page = self.page
        for what, container, steps, rows, options in CASES:
            with self.subTest(what):
                page.open("")
                self.assertTrue(page.choose("container", container))
                for step in steps:
                    if step == ("add",):
                        page.click("add-track")
                    elif len(step) == 1:
                        page.click(step[0])
                    elif step[1].startswith("@"):
                        self.pick(step[0], step[1][1:])
                    else:
                        page.replace(*step)
                self.assertEqual(page.js(ROWS), rows)
                # The bar has a part for each row, named as the row is.
                self.assertEqual(page.js("[...document.querySelectorAll('#bar span.audio')].map(s => s.title.split(':')[0])"),
                                 [f"audio {i + 1}" for i in range(len(rows))])
                self.assertEqual(page.js("document.getElementById('problem').textContent"), "")
                shown = self.bitrate()
                self.assertEqual(shown, cli(*START, *options))
                # Opened again, the address gives the same rows.
                address = page.snapshot()["address"]
                page.open(address)
                self.assertEqual([page.js(ROWS), self.bitrate(), page.snapshot()["address"]], [rows, shown, address])

    def test_an_address_saved_before_opens_to_its_rows_and_number(self):
        page = self.page
        page.open(OLD_ADDRESS)
        self.assertEqual(page.js(ROWS), ["a-row", "b-row"])
        self.assertEqual(page.js("document.getElementById('b-tracks').value"), "2")
        self.assertEqual(self.bitrate(), cli("--container", "mkv", "--frames", "135000", "--size", "D5/3",
                                               "--b-tracks", "2", "--b-format", "eac3"))
        self.assertEqual(page.snapshot()["address"], OLD_ADDRESS)


if __name__ == "__main__":
    SITE, CLI = sys.argv.pop(1), sys.argv.pop(1)
    PageTestCase.site = SITE
    unittest.main(verbosity=2)
