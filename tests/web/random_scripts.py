"""Random field scripts through the page in headless Chromium, with real key
and mouse input: typing, preset and format choices by arrow keys, radio and
check box clicks, mode buttons and chosen files. Writes each script as the
changes the page made (what its binding was asked) and the state the page
showed after each step, for web_replay_test to replay natively.
    random_scripts.py SITE OUT.json [SCRIPTS STEPS SEED]"""

import json
import os
import random
import sys
import tempfile

from page_input import Chromium, Page, serve

DIGITS = {"hours", "minutes", "frames"}
COUNTS = {"a-tracks", "b-tracks", "a-il-frames", "b-il-frames"}
NUMBERS = {
    "size-preset": ["716800", "1433600.5", "2e6", "0", "4589843.7"],
    "size-mul": ["1", "2", "3", "0.5", "9"],
    "size-div": ["1", "2", "3", "0", "7"],
    "size-kb": ["1000000", "700000.25", "5e5", "0", "-100", "1e7"],
    "fps": ["25", "23.976", "0", "29.97", "120", "0.5"],
    "seconds": ["0", "12.5", "59.999", "3600", ".5"],
    "a-rate": ["32", "192", "448", "0", "96.5", "1e3"],
    "a-size": ["0", "50000", "126562.5", "1e5", "-7"],
}
NUMBERS["b-rate"], NUMBERS["b-size"] = NUMBERS["a-rate"], NUMBERS["a-size"]


def random_text(rng, field):
    if field in DIGITS or field in COUNTS:
        if field in COUNTS:
            return rng.choice(["0", "1", "2", "3", "24", "25"])
        return str(rng.choice([0, 1, 2, 30, 59, 1000, 135000, 270000, 99999999]))
    if rng.random() < 0.03:
        return rng.choice(["12abc", "", " 5", "1,5"])  # a text no option takes
    return rng.choice(NUMBERS[field])


class Runner:
    def __init__(self, page, rng, files):
        self.page, self.rng, self.files = page, rng, files

    def enabled(self, state, kind):
        return [id for id, f in state["fields"].items() if f.get("enabled") is True and kind(id, f)]

    def type_step(self, state):
        field = self.rng.choice(self.enabled(state, lambda id, f: "text" in f))
        text = random_text(self.rng, field)
        self.page.replace(field, text)
        events = [{"change": field, "text": text[:i]} for i in range(1, len(text) + 1)]
        if not text and state["fields"][field]["text"]:
            events = [{"change": field, "text": ""}]  # Backspace on an empty field changes nothing
        return f"type {text!r} into {field}", events

    def arrows(self, start, select, changed):
        """Arrow presses on a list, recording each change of its selection."""
        self.page.focus_after(start, select)
        down, events = self.rng.random() < 0.7, []
        for _ in range(self.rng.randint(1, 3)):
            before = self.page.js(f"document.getElementById('{select}').selectedIndex")
            self.page.arrow(down)
            after = self.page.js(f"document.getElementById('{select}').selectedIndex")
            if after != before:
                events.append(changed(after))
        return events

    def pick_step(self, state):
        field = self.rng.choice(self.enabled(
            state, lambda id, f: "text" in f and self.page.js(f"!!document.getElementById('{id}-list')")))
        events = self.arrows(field, field + "-list", lambda i: {
            "change": field, "text": self.page.js(f"document.getElementById('{field}').value")})
        return f"arrows on {field}'s presets", events

    def format_step(self, state):
        group = self.rng.choice("ab")
        field = f"{group}-format"
        events = self.arrows(f"{group}-tracks", field, lambda i: {"choose": field, "value": i})
        return f"arrows on {field}", events

    def click_step(self, state):
        field = self.rng.choice(self.enabled(state, lambda id, f: "checked" in f) +
                                ["mode-xvid", "mode-divx"])
        before = state["fields"][field]
        self.page.click(field)
        if field.startswith("mode-"):
            return f"click {field}", [{"choose": field, "value": 0}]
        if "by-" in field:
            return f"click {field}", [] if before["checked"] else [{"choose": field, "value": 1}]
        return f"click {field}", [{"choose": field, "value": 0 if before["checked"] else 1}]

    def file_step(self, state):
        fields = self.enabled(state, lambda id, f: id.endswith("-size") and "text" in f)
        if not fields:
            return self.click_step(state)
        field = self.rng.choice(fields)
        size = self.rng.choice([0, 1000, 1048576, 2**32 - 1, 5 * 2**30 + 1, self.rng.randrange(10**9)])
        path = os.path.join(self.files, f"{size}.mp3")
        with open(path, "wb") as f:
            f.truncate(size)
        self.page.choose_file(field, path, shows=f"{size / 1024:.3f}")
        return f"choose a file of {size} bytes for {field}", [{"pick": field, "bytes": size}]

    def step(self, state):
        kind = self.rng.choices([self.type_step, self.pick_step, self.format_step,
                                 self.click_step, self.file_step], [50, 15, 8, 20, 7])[0]
        return kind(state)


def main(site, out, scripts=30, steps=15, seed=19):
    server, url = serve(site)
    rng = random.Random(seed)
    result = {"seed": seed, "scripts": []}
    with Chromium() as browser, tempfile.TemporaryDirectory(prefix="ondrel-scripts-") as files:
        page = Page(browser, url)
        runner = Runner(page, rng, files)
        for _ in range(scripts):
            page.open()
            state = page.snapshot()
            script = [{"action": "start", "events": [], "state": state}]
            for _ in range(steps):
                action, events = runner.step(state)
                state = page.snapshot()
                script.append({"action": action, "events": events, "state": state})
            result["scripts"].append(script)
    server.shutdown()
    with open(out, "w") as f:
        json.dump(result, f, indent=0)
    print(f"{scripts} scripts of {steps} steps (seed {seed}) through the page: {out}")
    return 0


if __name__ == "__main__":
    if len(sys.argv) not in (3, 6):
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2], *map(int, sys.argv[3:])))
