"""Videos made by ffmpeg, each chosen through the page's video chooser in
headless Chromium: the frame rate, length, streams and rate the page then
shows, against ondrel-cli --source for the same file, the resolution against
ffprobe; a video dropped anywhere, and onto a field; screenshots with a
video chosen, at 1280 and 390 px in light and dark.
    video_test.py SITE ONDREL-CLI"""

import json
import os
import shlex
import subprocess
import sys
import tempfile
import unittest
from fractions import Fraction

from page_input import PageTestCase

SITE = CLI = None
SHOTS = os.environ.get("ONDREL_SCREENSHOTS", ".")
# The page's start, as the command line takes it with a source.
TODAY = ["--container", "mp4", "--size", "10MB", "--a-format", "aac", "--a-kbps", "128"]

SRT = "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n2\n00:00:02,000 --> 00:00:02,800\nBye\n"
TONE = ["-f", "lavfi", "-i", "sine=f=440:r=48000"]


def picture(size, rate):
    return ["-f", "lavfi", "-i", f"testsrc=size={size}:rate={rate}"]


# Each file with what makes it awkward: B-frames at 29.97 fps, MP3 at 44100
# Hz, two audio tracks in two languages beside subtitles, VP9 with Opus, a
# transport stream starting at 1.4 s, a rate that halves after a second, and
# AVI, which the browser does not read.
FILES = {
    "b-frames.mp4": picture("320x240", "30000/1001") + TONE
    + ["-t", "3", "-c:v", "libx264", "-preset", "veryfast", "-c:a", "aac", "-b:a", "96k"],
    "mp3.mp4": picture("640x480", "30000/1001") + ["-f", "lavfi", "-i", "sine=f=440:r=44100"]
    + ["-t", "3", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "libmp3lame", "-b:a", "128k"],
    "two tracks.mkv": picture("320x240", "25") + TONE + ["-f", "lavfi", "-i", "sine=f=660:r=44100", "-i", "{srt}"]
    + ["-t", "3", "-map", "0", "-map", "1", "-map", "2", "-map", "3", "-c:v", "libx264", "-preset", "ultrafast",
       "-c:a:0", "ac3", "-c:a:1", "aac", "-c:s", "srt", "-metadata:s:a:0", "language=eng",
       "-metadata:s:a:1", "language=ger"],
    "opus.webm": picture("320x180", "24") + TONE
    + ["-t", "3", "-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "200k",
       "-c:a", "libopus", "-b:a", "64k"],
    "stream.ts": picture("320x240", "25") + TONE + ["-t", "3", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"],
    "variable.mp4": picture("320x240", "25") + TONE
    + ["-t", "3", "-vf", "setpts='if(lt(N,25),N/25,(N+25)/25)/TB'", "-fps_mode", "vfr",
       "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"],
    "old.avi": picture("320x240", "25") + TONE + ["-t", "3", "-c:v", "mpeg4", "-c:a", "libmp3lame"],
}

# The page's rows and fields once a video is read.
READ = """(() => {
  const $ = id => document.getElementById(id);
  return {rows: [...$('source-streams').tBodies[0].rows].map(r => [...r.cells].map(c => c.textContent)),
          fps: $('fps').value, frames: $('frames').value, byFrames: $('by-frames').checked,
          resolution: $('resolution').value, bitrate: $('bitrate').textContent, note: $('video-note').textContent,
          problem: $('problem').hidden ? '' : $('problem').textContent};
})()"""


def run(*args):
    return subprocess.run(args, capture_output=True, text=True, check=True).stdout


class VideoTest(PageTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.files = tempfile.TemporaryDirectory(prefix="ondrel-video-test-")
        srt = os.path.join(cls.files.name, "cues.srt")
        with open(srt, "w") as f:
            f.write(SRT)
        for name, args in FILES.items():
            subprocess.run(["ffmpeg", "-v", "error", "-y", *[a.replace("{srt}", srt) for a in args],
                            os.path.join(cls.files.name, name)], check=True)

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.files.cleanup()

    def path(self, name):
        return os.path.join(self.files.name, name)

    def choose(self, name):
        self.page.choose_video(self.path(name))

    def read(self):
        self.page.video_read()
        return self.page.js(READ)

    def expected(self, name):
        """The rows, fields and rate as ondrel-cli and ffprobe read the file."""
        streams = json.loads(run(CLI, "--source", self.path(name), "--streams", "--json"))["streams"]
        count, rows = {}, []
        for s in streams:
            if s["kind"] in ("video", "audio"):
                n = count[s["kind"]] = count.get(s["kind"], -1) + 1
                rows.append([f"{s['kind']} {s['kind'][0]}:{n}", s["codec"], s["language"] or "-",
                             str(s["packets"]), str(s["bytes"])])
        printed = json.loads(run(CLI, "--source", self.path(name), *TODAY, "--json"))
        size = run("ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height",
                   "-of", "csv=s=x:p=0", self.path(name)).split()[0]
        return rows, printed, size

    def test_each_video_chosen_reads_as_the_command_line_reads_it(self):
        for name in FILES:
            if name.endswith(".avi"):
                continue
            with self.subTest(file=name):
                self.page.open("")
                self.choose(name)
                shown = self.page.js(READ)
                rows, printed, size = self.expected(name)
                self.assertEqual(shown["rows"], rows)
                self.assertEqual(float(Fraction(shown["fps"])), float(printed["fps"]))
                self.assertEqual([shown["frames"], shown["byFrames"]], [printed["frames"], True])
                self.assertEqual(shown["resolution"], size)
                self.assertEqual(shown["bitrate"], printed["bitrate"])
                self.assertIn("Subtitles and attachments in it are not read here", shown["note"])
                self.assertIn(f"ffmpeg -i {shlex.quote(name)} ", self.page.js("document.getElementById('commands').textContent"))
                # Every audio stream ticked is kept, as --keep a keeps them.
                for i, row in enumerate(rows):
                    if row[0].startswith("audio"):
                        self.page.click(f"keep-{i}")
                kept = json.loads(run(CLI, "--source", self.path(name), *TODAY, "--keep", "a", "--json"))
                self.assertEqual(self.page.js(READ)["bitrate"], kept["bitrate"])
                self.assertNotEqual(kept["bitrate"], printed["bitrate"])

    def test_an_avi_is_said_not_read(self):
        page = self.page
        page.open("")
        before = page.js(READ)
        self.choose("old.avi")
        shown = page.js(READ)
        self.assertEqual(shown["note"], "old.avi: this browser reads no AVI file."
                         " Type its length and frame rate, or read it with ondrel-cli --source.")
        self.assertEqual({k: shown[k] for k in ("rows", "fps", "frames", "bitrate")},
                         {k: before[k] for k in ("rows", "fps", "frames", "bitrate")})

    def test_a_video_dropped_anywhere_is_read_and_onto_a_field_says_why_not(self):
        page = self.page
        page.open("")
        before = page.js(READ)
        page.click("a-by-size")
        page.drop_file("a-size", self.path("mp3.mp4"))
        self.browser.wait_for("!document.getElementById('problem').hidden")
        shown = page.js(READ)
        self.assertEqual(shown["problem"], "mp3.mp4 is a video: choose it at the top (or drop it elsewhere on the page)"
                         " for its streams; this field takes an audio file.")
        self.assertEqual({k: shown[k] for k in ("rows", "fps", "frames")}, {k: before[k] for k in ("rows", "fps", "frames")})
        page.drop_file("caption", self.path("two tracks.mkv"))
        shown = self.read()
        rows, printed, size = self.expected("two tracks.mkv")
        self.assertEqual([shown["rows"], shown["frames"], shown["resolution"]], [rows, printed["frames"], size])

    def test_screenshots_with_a_video_chosen(self):
        for scheme in ("light", "dark"):
            for width in (1280, 390):
                with self.subTest(scheme=scheme, width=width):
                    self.browser.call("Emulation.setEmulatedMedia",
                                      features=[{"name": "prefers-color-scheme", "value": scheme}])
                    self.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=900,
                                      deviceScaleFactor=1, mobile=width < 400)
                    try:
                        self.page.open("")
                        self.choose("two tracks.mkv")
                        self.assertLessEqual(self.page.js("document.documentElement.scrollWidth"), width)
                        self.browser.screenshot(os.path.join(SHOTS, f"web-video-{width}-{scheme}.png"))
                    finally:
                        self.browser.call("Emulation.clearDeviceMetricsOverride")
                        self.browser.call("Emulation.setEmulatedMedia", features=[])


if __name__ == "__main__":
    SITE, CLI = sys.argv.pop(1), sys.argv.pop(1)
    PageTestCase.site = SITE
    unittest.main(verbosity=2)
