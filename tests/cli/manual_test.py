"""The manual page's options and their start-up values against --help, which
the program prints from its own option table: the same option names, and for
each option the same start-up value (--help's bracketed one, the manual
page's "Start-up value" lines).  manual_test.py PROGRAM MANUAL_PAGE [LEAST]
(LEAST: the fewest options --help lists, 31 when left out)"""

import re
import subprocess
import sys
import unittest

CLI = MANUAL = None
LEAST = 31
OPTION = r"(?<![\w-])(--?[A-Za-z][\w-]*)"


def help_options():
    """{option: start-up value or None} from --help: an entry starts with two
    spaces and a dash, and its continuation lines are indented further; a
    name and value too long for the column stand on a line of their own."""
    text = subprocess.run([CLI, "--help"], capture_output=True, text=True, check=True).stdout
    entries = []
    for line in text.splitlines():
        if re.match(r"  -", line):
            entries.append(line)
        elif entries and re.match(r" {8,}\S", line) and entries[-1] is not None:
            alone = not re.search(r"\S\s{2,}\S", entries[-1])
            entries[-1] += ("  " if alone else " ") + line.strip()
        elif entries:
            entries.append(None)  # the end of the option list, or of an entry
    options = {}
    for entry in filter(None, entries):
        names, _, description = re.split(r"(\s{2,})", entry.strip(), maxsplit=1)
        default = re.search(r"\[([^\]]+)\]$", description)
        for name in re.findall(OPTION, names):
            options[name] = default[1] if default else None
    return options


def roff_text(roff):
    return re.sub(r"\\f[BIRP]", "", roff).replace("\\-", "-").replace("\\e", "\\")


def manual_options():
    """{option: start-up value or None} from the OPTIONS section: each .TP
    entry names its options on its first line; "Start-up value: V." gives the
    value of its one option with a value, "Start-up values: --a V, --b W."
    those of several."""
    with open(MANUAL) as f:
        section = f.read().split("\n.SH OPTIONS\n", 1)[1].split("\n.SH ", 1)[0]
    options = {}
    for entry in section.split(".TP\n")[1:]:
        tag, _, body = entry.partition("\n")
        names = re.findall(OPTION, roff_text(tag))
        body = " ".join(roff_text(body).split())
        values = dict.fromkeys(names)
        single = re.search(r"Start-up value: (.+?)\.(?:\s|$)", body)
        several = re.search(r"Start-up values: (.+?)\.(?:\s|$)", body)
        if single:
            with_value = [n for n in names if not n.startswith("--no-")]
            assert len(with_value) == 1, f"one start-up value for {names}"
            values[with_value[0]] = single[1]
        if several:
            for item in several[1].split(", "):
                name, value = item.split(" ", 1)
                assert name in values, f"{name} is not an option of the entry {names}"
                values[name] = value
        options.update(values)
    return options


class ManualPage(unittest.TestCase):
    maxDiff = None

    def test_same_options_and_start_up_values(self):
        shown, manual = help_options(), manual_options()
        self.assertGreaterEqual(len(shown), LEAST)
        self.assertEqual(sorted(manual), sorted(shown))
        self.assertEqual(manual, shown)


if __name__ == "__main__":
    CLI, MANUAL = sys.argv[1], sys.argv[2]
    if len(sys.argv) > 3:
        LEAST = int(sys.argv[3])
    unittest.main(argv=sys.argv[:1])
