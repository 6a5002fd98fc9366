"""Random states with each muxer's model, entered into the page in headless
Chromium by real key and mouse input as people write them (sizes with units,
A/B frame rates, H:M:S lengths, added tracks), against ondrel-cli --json given
the same inputs as options: the bits of every value, the rate's text, and the
page's problem where the command line refuses the inputs.
    containers_test.py SITE ONDREL-CLI"""

import base64
import json
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

from page_input import PageTestCase

SITE = CLI = None
FORMATS = ["mp3-cbr", "mp3-vbr", "ac3", "aac", "eac3", "opus", "flac"]
# The muxers' choices after the dialog's model, and their options.
MUXERS = [("avi", "ffmpeg"), ("mkv", "ffmpeg"), ("mkv", "mkvmerge"), ("mp4", "ffmpeg"), ("webm", "ffmpeg"),
          ("ts", "ffmpeg"), ("m2ts", "ffmpeg")]
VIDEO_FORMATS = ["h264", "hevc", "vp9", "av1"]

# Module m opened at the page's address, as the page opens it.
AT_ADDRESS = """
  const io = () => new Uint8Array(m.memory.buffer, m.io(), m.io_size());
  const get = () => { const b = io(); return new TextDecoder().decode(b.subarray(0, b.indexOf(0))); };
  const b = io(), n = new TextEncoder().encodeInto(location.hash.slice(1), b).written; b[n] = 0;
  m.start();
  if (!m.load()) return null;
  m.pass(0);
"""

# The values of module m's last pass, each value's bits under its name.
PLAN_VALUE_BITS = """
  const view = new DataView(new ArrayBuffer(8)), values = {};
  for (let i = 0, count = m.plan_values(); i < count; i++) {
    const v = m.plan_value(i);
    view.setFloat64(0, Number.isNaN(v) ? NaN : v);
    values[get()] = view.getBigUint64(0).toString(16).padStart(16, '0');
  }
  return values;
"""

# Each value's bits, as the page's own module gives them for the address the
# page shows (a NaN without its sign, which a wasm NaN leaves to the host).
MODULE_VALUES = """(async (log, notALog) => {
  const stubs = new Proxy({}, {get: () => new Proxy({}, {get: () => () => 52})});
  const m = (await WebAssembly.instantiateStreaming(fetch('ondrel.wasm'), stubs)).instance.exports;
""" + AT_ADDRESS + """  if (log) {
    const bytes = Uint8Array.from(atob(log), c => c.charCodeAt(0)), at = m.log_room(bytes.length);
    new Uint8Array(m.memory.buffer, at, bytes.length).set(bytes);
    if (m.take_log(bytes.length) !== 0) return 'log refused';
  }
  if (notALog) {
    const bytes = new TextEncoder().encode(notALog), at = m.log_room(bytes.length);
    new Uint8Array(m.memory.buffer, at, bytes.length).set(bytes);
    if (m.take_log(bytes.length) === 0) return 'not a log taken';
  }
""" + PLAN_VALUE_BITS + "})(%s)"


def bits(value):
    return struct.pack(">d", value).hex() if value is not None else None


def flat(values, prefix=""):
    out = {}
    for key, value in values.items():
        if isinstance(value, dict):
            out.update(flat(value, prefix + key + "."))
        elif value is not None or key not in ("overhead_parts_kb", "uncertainty_kb"):
            out[prefix + key] = value
    return out


def rates_of(rng, format):
    return "48000" if format == "opus" else rng.choice(["44100", "48000", "48000", "32000"])


def random_state(rng, muxer):
    """Inputs as a person writes them, each with the option that takes it."""
    webm = MUXERS[muxer - 1][0] == "webm"
    # WebM takes VP9, AV1 and Opus alone: mostly those.
    formats = ["opus"] * 12 + FORMATS if webm else FORMATS
    s = {"muxer": muxer, "video": rng.choice(VIDEO_FORMATS[2:] * 4 + VIDEO_FORMATS if webm else VIDEO_FORMATS)}
    if rng.random() < 0.6:
        s["size"] = rng.choice(["700 MB", "4.7 GB", "1.5GiB", "8.5 GB", "716800", "1 CD", "250 MB",
                                "D5", "2000000.5"])
        s["mul"], s["div"] = rng.choice(["1", "1", "2"]), rng.choice(["1", "1", "3"])
    else:
        s["size_kb"] = rng.choice(["1000000", "700000.25", "5e5", "3000000", "90000"])
    s["fps"] = rng.choice(["25", "23.976", "24000/1001", "30000/1001", "50", "29.97"])
    if rng.random() < 0.5:
        s["frames"] = str(rng.choice([135000, 172800, 30000, 250000, 1440]))
    else:
        s["duration"] = rng.choice(["1:35:12", "0:42:00", "2:05:30.5", "0:01:00"])
    for g in "ab":
        format = rng.choice(formats)
        s[g] = {"tracks": rng.choice(["0", "1", "1", "2", "3"]), "format": format,
                "hz": rates_of(rng, format)}
        if rng.random() < 0.7:
            s[g]["kbps"] = rng.choice(["96", "128k", "192", "448", "640", "32.5"])
        else:
            s[g]["kb"] = rng.choice(["50000", "126562.5", "1e5"])
    s["keyint"] = rng.choice(["250", "12", "300", "1", "250", "48", "250", "0"])
    s["bframes"] = rng.choice(["0", "3", "16", "2", "3", "1", "3", "17"])
    s["added"] = []
    for _ in range(rng.choice([0, 1, 2, 3])):
        format = rng.choice(formats)
        s["added"].append((format, rng.choice(["64", "128", "96k", "640"]), rates_of(rng, format)))
    if rng.random() < 0.5:
        s["resolution"] = rng.choice(["1920x1080", "1280x720", "720x576"])
    return s


def cli_args(s):
    container, muxer = MUXERS[s["muxer"] - 1]
    args = ["--container", container, "--muxer", muxer, "--vcodec", s["video"], "--fps", s["fps"],
            "--keyint", s["keyint"], "--bframes", s["bframes"], "--json"]
    if "size" in s:
        args += ["--size", s["size"], "--multiplier", s["mul"], "--divisor", s["div"]]
    else:
        args += ["--size-kb", s["size_kb"]]
    args += ["--frames", s["frames"]] if "frames" in s else ["--duration", s["duration"]]
    for g in "ab":
        group = s[g]
        args += [f"--{g}-tracks", group["tracks"], f"--{g}-sample-rate", group["hz"]]
        # A group of no tracks in the start-up format is the one a person leaves alone.
        if group["tracks"] != "0" or group["format"] != "ac3":
            args += [f"--{g}-format", group["format"]]
        args += [f"--{g}-kbps", group["kbps"]] if "kbps" in group else [f"--{g}-kb", group["kb"]]
    for format, kbps, hz in s["added"]:
        args += ["--add-audio", f"{format}:{kbps}@{hz}"]
    if "resolution" in s:
        args += ["--resolution", s["resolution"]]
    return args


class ContainersTest(PageTestCase):
    window = dict(width=1280, height=1000)

    def select(self, id, index):
        """Arrow presses on the focused list until it shows the entry."""
        page = self.page
        page.js(f"document.getElementById({json.dumps(id)}).focus()")
        for _ in range(12):
            now = page.js(f"document.getElementById({json.dumps(id)}).selectedIndex")
            if now == index:
                return
            page.arrow(down=now < index)
        self.fail(f"{id} does not reach entry {index}")

    def enter(self, s):
        page = self.page
        self.select("container", s["muxer"])
        self.select("video-format", VIDEO_FORMATS.index(s["video"]))
        if "size" in s:
            page.replace("size-preset", s["size"])
            page.replace("size-mul", s["mul"])
            page.replace("size-div", s["div"])
        else:
            page.replace("size-kb", s["size_kb"])
        page.replace("fps", s["fps"])
        if "frames" in s:
            page.replace("frames", s["frames"])
        else:
            page.click("by-duration")
            page.replace("hours", s["duration"])
            page.tab()  # the whole length goes into the three fields once hours is left
            self.assertNotIn(":", page.text("hours"))
        for g in "ab":
            group = s[g]
            # With a muxer a group is a row once it holds tracks: B is added.
            if not page.js(f"document.getElementById('{g}-tracks').checkVisibility()"):
                page.click("add-track")
            page.replace(f"{g}-tracks", group["tracks"])
            self.select(f"{g}-format", FORMATS.index(group["format"]))
            page.replace(f"{g}-hz", group["hz"])
            if "kbps" in group:
                page.replace(f"{g}-rate", group["kbps"])
            else:
                page.click(f"{g}-by-size")
                page.replace(f"{g}-size", group["kb"])
        page.replace("keyint", s["keyint"])
        page.replace("bframes", s["bframes"])
        for i, (format, kbps, hz) in enumerate(s["added"], 1):
            page.click("add-track")
            self.select(f"track{i}-format", FORMATS.index(format))
            page.replace(f"track{i}-rate", kbps)
            page.replace(f"track{i}-hz", hz)
        if "resolution" in s:
            page.replace("resolution", s["resolution"])

    def test_random_states_with_each_muxer_against_the_command_line(self):
        rng = random.Random(28)
        compared = refused = 0
        for muxer in range(1, len(MUXERS) + 1):
            for n in range(6):
                s = random_state(rng, muxer)
                with self.subTest(muxer=MUXERS[muxer - 1], state=n):
                    self.page.open()
                    self.enter(s)
                    args = cli_args(s)
                    run = subprocess.run([CLI, *args], capture_output=True, text=True)
                    problem = self.page.js("document.getElementById('problem').textContent")
                    if run.returncode == 2:
                        self.assertNotEqual(problem, "", f"{args}: {run.stderr}")
                        refused += 1
                        continue
                    # A red result says why, as the command line does in its last line.
                    said = run.stderr.strip().split("\n")[-1].removeprefix("ondrel-cli: ") if run.returncode else ""
                    self.assertEqual(problem, said[:1].upper() + said[1:] + "." if said else "", args)
                    printed = json.loads(run.stdout)
                    expected = {k: bits(v) for k, v in flat(printed["values"]).items()}
                    self.assertEqual(self.page.js(MODULE_VALUES % "null"), expected, args)
                    shown = self.page.snapshot()["fields"]
                    self.assertEqual(shown["bitrate"]["text"], printed["bitrate"], args)
                    whole = self.page.js("document.getElementById('whole-kbps').textContent")
                    if printed["values"]["bitrate_kbps"] is not None and printed["values"]["bitrate_kbps"] >= 0:
                        self.assertEqual(whole, f"{int(printed['values']['bitrate_kbps'])} kbps for the encoder")
                    compared += 1
        print(f"{compared} states compared bit for bit, {refused} refused by both")
        self.assertGreaterEqual(compared, 15)
        self.assertGreaterEqual(refused, 1)


    def test_a_dropped_first_pass_log_against_the_command_line(self):
        with tempfile.TemporaryDirectory(prefix="ondrel-first-pass-") as folder:
            log = os.path.join(folder, "pass")
            # 100 frames of libx264 with B-frames, its statistics in pass-0.log
            subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc=size=64x48:rate=25:duration=4", "-c:v", "libx264", "-b:v", "100k",
                            "-pass", "1", "-passlogfile", log, "-f", "null", "-"], check=True, cwd=folder)
            page = self.page
            for muxer in (2, 4):  # Matroska and MP4 as ffmpeg writes them
                with self.subTest(muxer=MUXERS[muxer - 1]):
                    page.open()
                    self.select("container", muxer)
                    page.replace("size-preset", "5 MB")
                    page.drop_file("first-pass-file", log + "-0.log")
                    self.browser.wait_for("!document.getElementById('first-pass-note').hidden")
                    self.assertEqual(page.text("frames"), "100")
                    container, name = MUXERS[muxer - 1]
                    args = ["--container", container, "--muxer", name, "--size", "5 MB",
                            "--first-pass", log + "-0.log", "--json"]
                    printed = json.loads(subprocess.run([CLI, *args], capture_output=True, text=True,
                                                        check=True).stdout)
                    expected = {k: bits(v) for k, v in flat(printed["values"]).items()}
                    with open(log + "-0.log", "rb") as f:
                        text = json.dumps(base64.b64encode(f.read()).decode())
                    self.assertEqual(page.js(MODULE_VALUES % text), expected)
                    # A text that is no log, longer than the frames taken, leaves them as they were.
                    junk = json.dumps("#options: none\n" * 600)
                    self.assertEqual(page.js(MODULE_VALUES % f"{text}, {junk}"), expected)
                    self.assertEqual(page.snapshot()["fields"]["bitrate"]["text"], printed["bitrate"])
                    # Without the log, the keyframe interval and B-frames give another overhead.
                    self.assertNotEqual(page.js(MODULE_VALUES % "null"), expected)
                    page.replace("frames", "99")
                    self.assertNotEqual(page.js("document.getElementById('problem').textContent"), "")
                    page.replace("frames", "100")
                    self.named_log_in_the_address(log + "-0.log", args, printed["bitrate"])

    def warnings(self):
        return self.page.js("(w => w.hidden ? [] : w.textContent.split('\\n'))(document.getElementById('warnings'))")

    def test_a_duration_typed_beside_a_first_pass_log_counts_the_log_as_the_command_line_does(self):
        """The log's frames are what the encoder encodes: with a duration
        typed too, page and command line count the log's frames, and both warn
        alike of a duration more than max(1 s, 1 %) away."""
        with tempfile.TemporaryDirectory(prefix="ondrel-first-pass-length-") as folder:
            log = os.path.join(folder, "pass")
            # 100 frames at 25 fps: 4 s.
            subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc=size=64x48:rate=25:duration=4", "-c:v", "libx264", "-b:v", "100k",
                            "-pass", "1", "-passlogfile", log, "-f", "null", "-"], check=True, cwd=folder)
            log += "-0.log"
            page = self.page
            args = ["--container", "mp4", "--size", "5 MB", "--first-pass", log]
            alone = json.loads(subprocess.run([CLI, *args, "--json"], capture_output=True, text=True,
                                              check=True).stdout)["bitrate"]
            said = re.compile(r"(\d+) frames \(([\d:.]+)\) are the length, not the ([\d:.]+) ")
            for seconds, warned in (("4.5", False), ("6", True), ("3.9", False), ("2.9", True)):
                with self.subTest(seconds=seconds):
                    page.open()
                    self.select("container", 4)
                    page.replace("size-preset", "5 MB")
                    page.drop_file("first-pass-file", log)
                    self.browser.wait_for("!document.getElementById('first-pass-note').hidden")
                    page.click("by-duration")
                    page.replace("hours", "0")
                    page.replace("minutes", "0")
                    page.replace("seconds", seconds)
                    run = subprocess.run([CLI, *args, "--duration", f"0:00:{seconds}"], capture_output=True,
                                         text=True, check=True)
                    self.assertEqual(run.stdout.strip(), alone)
                    self.assertEqual(page.js("document.getElementById('bitrate').textContent"), alone)
                    # The frames counted show in their field; the duration stays as typed.
                    self.assertEqual([page.text("frames"), page.text("seconds")], ["100", seconds])
                    shown = self.warnings()
                    self.assertEqual([said.findall(w) for w in shown], [said.findall(run.stderr)] if warned else [])
                    if warned:
                        self.assertEqual(said.findall(run.stderr), [("100", "0:00:04.0", f"0:00:0{float(seconds):.1f}")])

    def test_blu_ray_warnings_beside_the_result_as_the_command_line_words_them(self):
        """M2TS over Blu-ray's players' rates: each of ondrel-cli's warnings
        as a sentence beside the result, said once in the live region, and
        readable at 320 px."""
        page = self.page
        run = subprocess.run([CLI, "--container", "m2ts", "--size", "45GB", "--duration", "1:35:12"],
                             capture_output=True, text=True, check=True)
        expected = [w[len("ondrel-cli: warning: "):] for w in run.stderr.splitlines()]
        self.assertEqual(len(expected), 2)
        expected = [w[0].upper() + w[1:] + "." for w in expected]
        for width in (1280, 320):
            with self.subTest(width=width):
                self.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=800,
                                  deviceScaleFactor=1, mobile=width < 400)
                try:
                    page.open()
                    self.select("container", 7)
                    page.replace("size-preset", "45GB")
                    page.click("by-duration")
                    page.replace("hours", "1:35:12")
                    page.tab()
                    self.assertEqual(page.js("document.getElementById('bitrate').textContent"), run.stdout.strip())
                    self.assertEqual(self.warnings(), expected)
                    said = page.js("document.getElementById('said').textContent")
                    self.assertEqual([said.count(w) for w in expected], [1, 1])
                    # Not a live region of its own: the result's says it once.
                    self.assertFalse(page.js("!!document.getElementById('warnings').closest("
                                             "'[aria-live=polite], [aria-live=assertive], [role=status], [role=alert]')"))
                    box = page.js("(r => [r.left, r.right])(document.getElementById('warnings').getBoundingClientRect())")
                    self.assertGreaterEqual(box[0], 0)
                    self.assertLessEqual(box[1], width)
                    self.assertLessEqual(page.js("document.documentElement.scrollWidth"), width)
                    # Under the players' rates, no warning.
                    page.replace("size-preset", "25GB")
                    self.assertEqual(self.warnings(), [])
                finally:
                    self.browser.call("Emulation.clearDeviceMetricsOverride")

    def test_a_kept_stream_shorter_than_the_video_warned_as_the_command_line_warns(self):
        """10 s of video with 3 s of AAC, the audio kept: page and command
        line say the same lengths of the same stream."""
        page = self.page
        with tempfile.TemporaryDirectory(prefix="ondrel-kept-length-") as folder:
            source = os.path.join(folder, "short audio.mp4")
            subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=10",
                            "-f", "lavfi", "-i", "sine=r=48000:d=3", "-c:v", "libx264", "-preset", "ultrafast",
                            "-c:a", "aac", source], check=True)
            page.open("")
            page.choose_video(source)
            page.replace("a-tracks", "0")
            page.click("keep-1")
            run = subprocess.run([CLI, "--source", source, "--container", "mp4", "--size", "10MB", "--keep", "a:0"],
                                 capture_output=True, text=True, check=True)
            lasts = re.compile(r"lasts ([\d:.]+), the video ([\d:.]+)")
            self.assertEqual(lasts.findall(run.stderr), [("0:00:03.0", "0:00:10.0")])
            self.assertEqual(self.warnings(), ["The kept audio a:0 lasts 0:00:03.0, the video 0:00:10.0."])

    def named_log_in_the_address(self, path, args, with_log):
        """The address names the log and holds none of it: opened again, the
        page counts as without a log until it is dropped again."""
        page, name = self.page, os.path.basename(path)
        bitrate = "document.getElementById('bitrate').textContent"
        note = "document.getElementById('first-pass-note')"
        address = page.snapshot()["address"]
        self.assertIn(f"&firstpass={name}&", address)
        without = [a for a in args if a not in ("--first-pass", path)] + ["--frames", "100"]
        without = json.loads(subprocess.run([CLI, *without], capture_output=True, text=True,
                                            check=True).stdout)["bitrate"]
        self.assertNotEqual(without, with_log)
        page.open(address)
        self.assertEqual(page.snapshot()["address"], address)
        self.assertEqual(page.js(note + ".textContent"), f"{name}: drop it again for its frames.")
        self.assertEqual(page.js(bitrate), without)
        page.drop_file("first-pass-file", path)
        self.browser.wait_for(f"{note}.textContent.endsWith('counts every frame.')")
        self.assertEqual(page.js(bitrate), with_log)
        self.assertEqual(page.snapshot()["address"], address)
        # Another log in its place: the address names that one.
        other = os.path.join(os.path.dirname(path), "other.log")
        shutil.copyfile(path, other)
        page.drop_file("first-pass-file", other)
        self.browser.wait_for(f"{note}.textContent.startsWith('other.log: ')")
        self.assertEqual(page.snapshot()["address"], address.replace(f"={name}&", "=other.log&"))
        # A file that is no log, longer than the frames kept: they count as before.
        junk = os.path.join(os.path.dirname(path), "junk.log")
        with open(junk, "w") as f:
            f.write("#options: none\n" * 600)
        page.drop_file("first-pass-file", junk)
        self.browser.wait_for(f"{note}.textContent.startsWith('junk.log is no first-pass log')")
        self.assertEqual(page.js(bitrate), with_log)
        self.assertEqual(page.snapshot()["address"], address.replace(f"={name}&", "=other.log&"))
        self.assertTrue(page.focus("first-pass-remove"))
        page.key(" ", "Space", 32, text=" ")
        self.assertEqual(page.js(bitrate), without)
        self.assertEqual(page.js(f"[{note}.hidden, document.activeElement.id]"), [True, "first-pass-file"])
        self.assertEqual(page.snapshot()["address"], address.replace(f"&firstpass={name}", ""))
        # Opened as before without the pair; a pair the address does not take
        # changes nothing: the page opens as at start-up (its own, as a bare
        # address opens it).
        page.open(address.replace(f"&firstpass={name}", ""))
        self.assertEqual(page.snapshot()["address"], address.replace(f"&firstpass={name}", ""))
        page.open("")
        start = page.snapshot()["address"]
        dialog = address.split("&container=", 1)[0]
        for garbled in (address.replace(f"firstpass={name}", "firstpass="),
                        address.replace(f"firstpass={name}", f"firstpass={name}&firstpass={name}"),
                        address.replace(f"firstpass={name}", "firstpas=x"),
                        dialog + f"&firstpass={name}"):
            with self.subTest(address=garbled):
                page.open(garbled)
                self.assertEqual(page.snapshot()["address"], start)


if __name__ == "__main__":
    SITE, CLI = sys.argv.pop(1), sys.argv.pop(1)
    PageTestCase.site = SITE
    unittest.main(verbosity=2)
