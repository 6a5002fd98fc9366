"""What the page's fields take and refuse, in headless Chromium by real
input, against ondrel-cli given the same text: the typed sizes of the core's
table (tests/typed_sizes.h) and a text of each other kind of field. A text
the command line refuses is refused in the problem line with its reason and
no result shows as valid; one it takes gives its bit rate; a red result
says why, as the command line does.
    typed_text_test.py SITE ONDREL-CLI"""

import json
import os
import re
import subprocess
import sys
import unittest

from page_input import PageTestCase

SITE = CLI = None
BLUE = "rgb(0, 0, 192)"
# Today's start (MP4 by ffmpeg, one minute, one AAC track of 128 kbps), as the
# command line takes it; each case replaces or adds one option.
TODAY = {"--container": "mp4", "--duration": "1:00", "--fps": "25", "--a-format": "aac", "--a-kbps": "128",
         "--size": "10MB"}


def typed_sizes():
    """The texts of the core's table of typed sizes."""
    with open(os.path.join(os.path.dirname(__file__), "..", "typed_sizes.h")) as f:
        table = f.read().split("TYPED_SIZES[] = {")[1]
    return re.findall(r'^\s*\{"([^"]*)",', table, re.M)


def cli(option, text, drop=(), extra=None):
    """ondrel-cli's exit status, bit rate and reason for today's start with
    the option given the text (and the extra options, without those
    dropped): a usage error's reason, or why the result is red; "" for
    none."""
    options = {k: v for k, v in TODAY.items() if k not in drop}
    options.update(extra or {})
    options[option] = text
    run = subprocess.run([CLI, *[a for pair in options.items() for a in pair]], capture_output=True, text=True)
    err = run.stderr
    if run.returncode == 2:
        prefix, suffix = f"ondrel-cli: {option}: ", f": '{text}'\n"
        assert err.startswith(prefix) and err.endswith(suffix), err
        return 2, "", err[len(prefix):-len(suffix)]
    assert run.returncode in (0, 1) and err.count("\n") == run.returncode, err
    return run.returncode, run.stdout.strip(), err.removeprefix("ondrel-cli: ").strip()


class TypedTextTest(PageTestCase):
    def shown(self):
        return self.page.js("""[document.getElementById('bitrate').textContent,
            getComputedStyle(document.getElementById('bitrate')).color,
            document.getElementById('problem').hidden ? '' : document.getElementById('problem').textContent,
            document.getElementById('commands').textContent]""")

    def check(self, label, option, text, drop=(), extra=None):
        """The page as ondrel-cli: refused with its reason, or its bit rate
        and, when red, its reason as a sentence."""
        status, bitrate, reason = cli(option, text, drop, extra)
        shown, colour, problem, commands = self.shown()
        if status == 2:
            self.assertEqual(problem, f"{label}: {reason}.")
            self.assertNotEqual(colour, BLUE)
            # No lines at a rate the page does not take.
            self.assertTrue(commands.startswith("ondrel-fit encodes"), commands)
            return
        self.assertEqual(shown, bitrate)
        self.assertEqual((colour == BLUE, problem), (status == 0, reason[:1].upper() + reason[1:] + "." if reason else ""))

    def test_typed_sizes_as_the_command_line_takes_them(self):
        page = self.page
        page.open("")
        texts = typed_sizes()
        self.assertIn("10mb", texts)
        for text in texts:
            with self.subTest(text=text):
                page.replace("size-preset", text)
                self.check("Target size", "--size", text)

    def test_each_kind_of_field_as_the_command_line_takes_it(self):
        page = self.page
        # The field, its label in the problem line, its option, what is typed,
        # and the options the field's own replaces.
        size, length = ("--size",), ("--duration",)
        cases = [
            ("fps", "Frame rate", "--fps", "25x", ()),
            ("fps", "Frame rate", "--fps", "30000/1001", ()),
            ("fps", "Frame rate", "--fps", "25/0", ()),
            ("a-rate", "Audio 1 kbps", "--a-kbps", "128kk", ()),
            ("a-rate", "Audio 1 kbps", "--a-kbps", "96k", ()),
            ("size-kb", "Size (KB)", "--size-kb", "700MB", size),
            ("size-kb", "Size (KB)", "--size-kb", "100", size),  # under the audio: red
            ("seconds", "Seconds", "--seconds", "1,5", length),
            ("seconds", "Seconds", "--seconds", "-90", length),  # a negative length: red
            ("hours", "Hours", "--duration", "1:2:3:4", length),
            ("a-tracks", "Audio 1 tracks", "--a-tracks", "1.5", ()),
            ("a-hz", "Audio 1 Hz", "--a-sample-rate", "48k", ()),
        ]
        for id, label, option, text, drop in cases:
            with self.subTest(field=id, text=text):
                page.open("")
                page.replace(id, text)
                # Today's length is a minute, typed into its field.
                extra = {"--minutes": "1"} if option == "--seconds" else {}
                self.check(label, option, text, drop, extra)

    def test_the_rates_beside_the_fields(self):
        page = self.page
        # The video's kbps the size is found from, as --bitrate.
        page.open("")
        page.click("from-bitrate")
        page.replace("video-kbps", "2500 k")
        self.check("The video's kbps", "--bitrate", "2500 k", ("--size",))
        # Taken, it gives the size ondrel-cli prints for it.
        page.replace("video-kbps", "2500k")
        status, size, _ = cli("--bitrate", "2500k", ("--size",))
        self.assertEqual((status, self.page.js("document.getElementById('size-kb').value"), self.shown()[2]),
                         (0, size, ""))
        # A track added to the list after both groups' rows (the third
        # row), as --add-audio's KBPS and HZ.
        page.open("")
        page.click("add-track")
        page.click("add-track")
        page.replace("track1-rate", "96kk")
        status, _, reason = cli("--add-audio", "aac:96kk")
        self.assertEqual((status, self.shown()[2]), (2, f"Audio 3 kbps: {reason.removeprefix('KBPS ')}."))
        page.replace("track1-rate", "96")
        page.replace("track1-hz", "44.1k")
        status, _, reason = cli("--add-audio", "aac:96@44.1k")
        self.assertEqual((status, self.shown()[2]), (2, f"Audio 3 Hz: {reason.removeprefix('HZ ')}."))

    def test_a_red_result_says_why(self):
        page = self.page
        page.open("")
        # A length of zero; then a target under the audio alone.
        page.replace("minutes", "0")
        self.check("", "--duration", "0:00")
        page.open("")
        page.replace("size-preset", "100")
        self.check("", "--size", "100")


if __name__ == "__main__":
    SITE, CLI = sys.argv.pop(1), sys.argv.pop(1)
    PageTestCase.site = SITE
    unittest.main(verbosity=2)
