"""The page's ffmpeg command lines against ondrel-fit --dry-run's for the same
plan: a video-only source made by ffmpeg, its frames, frame rate and the
target entered into the page in headless Chromium by real input; and the
copy button, reached by Tab and named for a screen reader.
    commands_test.py SITE ONDREL-FIT"""

import os
import subprocess
import sys
import tempfile
import unittest

from page_input import Chromium, Page, serve

SITE = FIT = None
FRAMES, FPS = 250, 25
# (container label, OUTPUT's extension, video format label, --vcodec, B-frames, keyframe interval)
CASES = [
    ("Matroska (ffmpeg)", "mkv", "H.264", "h264", "3", "250"),
    ("MP4 (ffmpeg)", "mp4", "HEVC", "hevc", "4", "120"),
    ("AVI (ffmpeg)", "avi", "H.264", "h264", "0", "50"),
]


class CommandsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server, url = serve(SITE)
        cls.browser = Chromium()
        cls.page = Page(cls.browser, url)
        cls.files = tempfile.TemporaryDirectory(prefix="ondrel-commands-test-")
        # The page names the source SOURCE.mkv until a video is dropped.
        subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                        f"testsrc=size=160x120:rate={FPS}", "-frames:v", str(FRAMES),
                        "-c:v", "mpeg4", os.path.join(cls.files.name, "SOURCE.mkv")], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.shutdown()
        cls.files.cleanup()

    def choose(self, id, label):
        self.assertTrue(self.page.choose(id, label), f"no {label} in {id}")

    def dry_run(self, extension, vcodec, bframes, keyint, more=(), folder=None):
        printed = subprocess.run([FIT, "SOURCE.mkv", "output." + extension, "--size", "10MB",
                                  "--vcodec", vcodec, "--bframes", bframes, "--keyint", keyint,
                                  "--dry-run", *more], cwd=folder or self.files.name,
                                 capture_output=True, text=True, check=True).stdout.splitlines()
        self.assertRegex(printed[0], r"^# \d+ kbps: ")
        return printed[0].split()[1], printed[1:]

    def test_the_lines_are_ondrel_fits(self):
        page = self.page
        for label, extension, video, vcodec, bframes, keyint in CASES:
            with self.subTest(container=label, video=video):
                page.open()
                self.choose("container", label)
                self.choose("video-format", video)
                page.click("by-frames")
                page.replace("frames", str(FRAMES))
                page.replace("fps", str(FPS))
                page.replace("a-tracks", "0")
                page.replace("size-preset", "10 MB")
                page.replace("bframes", bframes)
                page.replace("keyint", keyint)
                kbps, lines = self.dry_run(extension, vcodec, bframes, keyint)
                self.assertEqual(page.js("document.getElementById('whole-kbps').textContent"),
                                 f"{kbps} kbps for the encoder")
                shown = page.js("document.getElementById('commands').textContent").splitlines()
                self.assertEqual(shown, lines)
                if vcodec == "hevc":
                    self.assertIn("-x265-params", shown[1])

    def test_a_new_audio_track_is_encoded_and_mapped_as_ondrel_fit_does(self):
        """The page's track row (AAC at 128 kbps, 48000 Hz, as it starts) is
        ondrel-fit's --add-audio: encoded from the source's audio first, then
        mapped in pass 2, and the rate counts it on both."""
        page = self.page
        with tempfile.TemporaryDirectory(prefix="ondrel-commands-audio-") as folder:
            subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", f"testsrc=size=160x120:rate={FPS}",
                            "-f", "lavfi", "-i", "sine=r=44100:d=10", "-frames:v", str(FRAMES),
                            "-c:v", "mpeg4", "-c:a", "mp2", os.path.join(folder, "SOURCE.mkv")], check=True)
            # (Into AVI ondrel-fit takes the length from the first stream's
            # start, which the page's typed frames do not know.)
            for label, extension in (("Matroska (ffmpeg)", "mkv"), ("MP4 (ffmpeg)", "mp4")):
                with self.subTest(container=label):
                    page.open()
                    self.choose("container", label)
                    page.click("by-frames")
                    page.replace("frames", str(FRAMES))
                    page.replace("fps", str(FPS))
                    page.replace("a-tracks", "0")
                    page.replace("size-preset", "10 MB")
                    page.click("add-track")
                    kbps, lines = self.dry_run(extension, "h264", "3", "250",
                                               ("--add-audio", "aac:128k@48000"), folder)
                    shown = page.js("document.getElementById('commands').textContent").splitlines()
                    self.assertEqual(shown, lines)
                    self.assertEqual(len(lines), 3)
                    self.assertIn("-b:a 128k -ar 48000", lines[0])
                    self.assertIn(" -map 1:0 ", lines[2])

    def test_no_lines_where_ondrel_fit_writes_no_such_file(self):
        page = self.page
        page.open()
        for container, video in (("Matroska (mkvmerge)", "H.264"), ("Matroska (ffmpeg)", "VP9"),
                                 ("AVI (ffmpeg)", "AV1")):
            with self.subTest(container=container, video=video):
                self.choose("container", container)
                self.choose("video-format", video)
                self.assertNotIn("ffmpeg -i", page.js("document.getElementById('commands').textContent"))
                self.assertTrue(page.js("document.getElementById('copy-commands').disabled"))

    def test_the_copy_button_by_keyboard_with_its_name(self):
        page = self.page
        page.open()
        self.choose("container", "Matroska (ffmpeg)")
        self.assertTrue(page.focus("copy-commands"))
        self.browser.call("Accessibility.enable")
        nodes = self.browser.call("Accessibility.getFullAXTree")["nodes"]
        self.browser.call("Accessibility.disable")
        buttons = {n.get("name", {}).get("value") for n in nodes
                   if n.get("role", {}).get("value") == "button" and not n.get("ignored")}
        self.assertIn("Copy the ffmpeg command lines", buttons)
        # Headless Chromium gives no clipboard to a page served over http:
        # the lines are selected for the user's own copy.
        lines = page.js("document.getElementById('commands').textContent")
        self.assertTrue(lines.startswith("ffmpeg -i SOURCE.mkv "))
        page.key(" ", "Space", 32, text=" ")
        self.browser.wait_for("document.getElementById('commands-help').textContent !== "
                              "'as ondrel-fit --dry-run prints them; the source\\'s name from a dropped video'",
                              timeout=10)
        if page.js("document.getElementById('commands-help').textContent") != "Copied.":
            self.assertEqual(page.js("getSelection().toString()"), lines)


if __name__ == "__main__":
    SITE, FIT = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main(verbosity=2)
