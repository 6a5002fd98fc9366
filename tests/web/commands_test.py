"""The page's ffmpeg command lines against ondrel-fit --dry-run's for the same
plan: a video-only source made by ffmpeg, its frames, frame rate and the
target entered into the page in headless Chromium by real input; and the
copy button, reached by Tab and named for a screen reader.
    commands_test.py SITE ONDREL-FIT"""

import os
import shlex
import subprocess
import sys
import tempfile
import unittest

from page_input import PageTestCase

SITE = FIT = None
FRAMES, FPS = 250, 25
# (container label, OUTPUT's extension, video format label, --vcodec, B-frames, keyframe interval)
CASES = [
    ("Matroska (ffmpeg)", "mkv", "H.264", "h264", "3", "250"),
    ("MP4 (ffmpeg)", "mp4", "HEVC", "hevc", "4", "120"),
    ("AVI (ffmpeg)", "avi", "H.264", "h264", "0", "50"),
]


# (container label, OUTPUT's extension, the audio format chosen, or 0 for the
# page's start: AAC at 128 kbps; or None for the source's audio kept instead)
MADE = [("MP4 (ffmpeg)", "mp4", 0), ("Matroska (ffmpeg)", "mkv", 0), ("AVI (ffmpeg)", "avi", "MP3-CBR"),
        ("Matroska (ffmpeg)", "mkv", None)]
TARGET = 1000000  # bytes: "1MB"


class CommandsTest(PageTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.files = tempfile.TemporaryDirectory(prefix="ondrel-commands-test-")
        # The page names the source SOURCE.mkv until a video is dropped.
        subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                        f"testsrc=size=160x120:rate={FPS}", "-frames:v", str(FRAMES),
                        "-c:v", "mpeg4", os.path.join(cls.files.name, "SOURCE.mkv")], check=True)

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.files.cleanup()

    def choose(self, id, label):
        self.assertTrue(self.page.choose(id, label), f"no {label} in {id}")

    def dry_run(self, extension, vcodec, bframes, keyint, more=(), folder=None, size="10MB"):
        printed = subprocess.run([FIT, "SOURCE.mkv", "output." + extension, "--size", size,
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
                self.assertEqual(self.shown()[1], f"ondrel-fit SOURCE.mkv output.{extension} --size 9765.625"
                                 f" --vcodec {vcodec} --bframes {bframes} --keyint {keyint} --keep none")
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

    def test_a_source_with_audio_and_nothing_kept_maps_no_audio(self):
        """ondrel-fit keeps the source's first audio unless told: with none
        kept and none added on the page, its line says so, and its dry run
        maps the streams the page counts, at the page's rate."""
        page = self.page
        with tempfile.TemporaryDirectory(prefix="ondrel-commands-none-") as folder:
            source = os.path.join(folder, "SOURCE.mkv")
            subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", f"testsrc=size=160x120:rate={FPS}",
                            "-f", "lavfi", "-i", "sine=r=48000:d=10", "-frames:v", str(FRAMES), "-c:v", "mpeg4",
                            "-c:a", "ac3", source], check=True)
            for kept in (False, True):
                with self.subTest(kept=kept):
                    page.open("")
                    page.choose_video(source)
                    self.choose("container", "Matroska (ffmpeg)")
                    page.replace("a-tracks", "0")
                    if kept:
                        page.click("keep-1")
                    page.replace("size-preset", "1MB")
                    lines, fit = self.shown()
                    self.assertIn(" --keep a:0" if kept else " --keep none", fit)
                    ran = subprocess.run([FIT, *shlex.split(fit)[1:], "--dry-run"], cwd=folder, capture_output=True,
                                         text=True, check=True).stdout.splitlines()
                    self.assertEqual(ran[1:], lines.splitlines())
                    self.assertEqual(page.js("document.getElementById('whole-kbps').textContent"),
                                     f"{ran[0].split()[1]} kbps for the encoder")
                    self.assertEqual(" -map 0:1 " in lines.splitlines()[1], kept)

    def shown(self):
        return [self.page.js(f"document.getElementById('{id}').textContent") for id in ("commands", "fit-command")]

    def test_the_lines_run_as_printed_make_the_file(self):
        """A video chosen on the page (a moving picture with noise, at
        30000/1001 fps with audio at 44100 Hz, its name with a space), the
        lines run as printed: the file lands within 1 % of the target (a
        plain two-pass misses by what the encoder's rate control misses:
        this clip's files by 0.8 % at most at the recipe's rate tolerance,
        where at a tolerance of 0.1 its MP4 landed 1.05 % over) and holds
        the video and the new audio track; and the
        ondrel-fit line beside them, run dry, prints the same lines."""
        page = self.page
        with tempfile.TemporaryDirectory(prefix="ondrel-commands-run-") as folder:
            source = os.path.join(folder, "a clip.mkv")
            subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                            "testsrc2=size=320x240:rate=30000/1001,noise=alls=8:allf=t",
                            "-f", "lavfi", "-i", "sine=r=44100", "-t", "10", "-c:v", "mpeg4", "-q:v", "3",
                            "-c:a", "mp2", source], check=True)
            for label, extension, audio in MADE:
                with self.subTest(container=label):
                    page.open("")
                    page.choose_video(source)
                    self.choose("container", label)
                    if audio:
                        self.choose("a-format", audio)
                    elif audio is None:
                        page.replace("a-tracks", "0")
                        page.click("keep-1")
                    page.replace("size-preset", "1MB")
                    lines, fit = self.shown()
                    # Each container's lines in a folder of their own, which
                    # they name the source in.
                    run = os.path.join(folder, f"{extension}-{audio}")
                    os.mkdir(run)
                    os.symlink(source, os.path.join(run, "a clip.mkv"))
                    self.assertEqual(shlex.split(fit)[:3], ["ondrel-fit", "a clip.mkv", "output." + extension])
                    dry = subprocess.run([FIT, *shlex.split(fit)[1:], "--dry-run"], cwd=run,
                                         capture_output=True, text=True, check=True).stdout.splitlines()
                    # (Into AVI ondrel-fit takes the length from the first
                    # stream's start, a kbps from the page's.)
                    if extension != "avi":
                        self.assertEqual(lines.splitlines(), dry[1:])
                    for line in lines.splitlines():
                        subprocess.run(["sh", "-c", line], cwd=run, check=True, capture_output=True)
                    made = os.path.join(run, "output." + extension)
                    self.assertLess(abs(os.path.getsize(made) / TARGET - 1), 0.01)
                    kinds = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_type",
                                            "-of", "csv=p=0", made], capture_output=True, text=True,
                                           check=True).stdout.split()
                    self.assertEqual(kinds, ["video", "audio"])

    def test_too_few_bits_per_pixel_name_the_size_ondrel_fit_would_choose(self):
        """1080 lines at 25 fps in 200 KB a second: the page says the picture
        will suffer, with H.264's 0.05 and HEVC's 0.035 bits per pixel, and
        offers the size ondrel-fit --scale auto picks for the same plan;
        taken, the verdict goes."""
        page = self.page
        with tempfile.TemporaryDirectory(prefix="ondrel-commands-bpp-") as folder:
            subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25",
                            "-frames:v", "25", "-c:v", "mpeg4", os.path.join(folder, "SOURCE.mkv")], check=True)
            for video, vcodec, least in (("H.264", "h264", "0.05"), ("HEVC", "hevc", "0.035")):
                with self.subTest(video=video):
                    page.open("")
                    self.choose("video-format", video)
                    page.click("by-frames")
                    page.replace("frames", "25")
                    page.replace("fps", "25")
                    page.replace("a-tracks", "0")
                    page.replace("resolution", "1920x1080")
                    page.replace("size-preset", "200")
                    said = subprocess.run([FIT, "SOURCE.mkv", "output.mp4", "--size", "200", "--vcodec", vcodec,
                                           "--scale", "auto", "--dry-run"], cwd=folder, capture_output=True,
                                          text=True, check=True).stderr
                    chosen = said.split("--scale auto: ")[1].split(",")[0]
                    self.assertNotEqual(chosen, "1920x1080")
                    verdict = page.js("document.getElementById('picture-verdict').textContent")
                    self.assertEqual(verdict, f"Under {least} bits per pixel {video}'s picture will suffer:"
                                     f" ondrel-fit --scale auto would encode {chosen}.")
                    page.click("picture-offer")
                    self.assertEqual(page.js("document.getElementById('resolution').value"), chosen)
                    self.assertTrue(page.js("document.getElementById('picture').hidden"))
                    # Taken, the lines scale the picture to it, as ondrel-fit --scale W:H does.
                    scale = chosen.replace("x", ":")
                    kbps, lines = self.dry_run("mp4", vcodec, "3", "250", ("--scale", scale), folder, "200")
                    shown, fit = self.shown()
                    self.assertEqual(shown.splitlines(), lines)
                    self.assertIn(f" -vf scale={scale} ", lines[1])
                    self.assertEqual(fit, f"ondrel-fit SOURCE.mkv output.mp4 --size 200 --vcodec {vcodec} --bframes 3"
                                     f" --keyint 250 --scale {scale} --keep none")
                    ran = subprocess.run([FIT, *shlex.split(fit)[1:], "--dry-run"], cwd=folder, capture_output=True,
                                         text=True, check=True).stdout.splitlines()
                    self.assertEqual(ran[1:], lines)
                    # Kept by the address.
                    page.open(page.snapshot()["address"])
                    self.assertEqual(self.shown(), [shown, fit])
                    # The size typed again is the video's own: no scale.
                    page.replace("resolution", "1920x1080")
                    self.assertNotIn("scale", "".join(self.shown()))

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
                self.assertTrue(page.js("document.getElementById('fit-box').hidden"))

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
    PageTestCase.site = SITE
    unittest.main(verbosity=2)
