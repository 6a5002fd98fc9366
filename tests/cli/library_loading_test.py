"""FFmpeg's libraries are loaded only by a run that reads a file: the programs
name none of them as needed (readelf -d), a run that reads no file maps none
of them, and one that reads a file loads them (the dynamic loader's own
account, LD_DEBUG=files).
library_loading_test.py SCRATCH_DIR ONDREL_CLI [ONDREL_FIT]"""

import os
import re
import subprocess
import sys
import unittest

SCRATCH = CLI = None
PROGRAMS = []
LIBAV = re.compile(r"lib(av|sw|postproc)\w*\.so")


def needed(program):
    out = subprocess.run(["readelf", "-d", program], capture_output=True, text=True,
                         check=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[(.*)\]", out)


def loaded(args):
    """The libraries that the loader maps for a run of ondrel-cli, by file
    name (a library may be opened by its path)."""
    env = dict(os.environ, LD_DEBUG="files")
    run = subprocess.run([CLI] + args, capture_output=True, text=True, env=env)
    return run, [os.path.basename(name) for name in re.findall(r"file=(\S+) \[", run.stderr)]


class LibraryLoading(unittest.TestCase):
    def test_programs_need_no_ffmpeg_library(self):
        for program in PROGRAMS:
            with self.subTest(program=os.path.basename(program)):
                libraries = needed(program)
                self.assertIn("libc.so.6", libraries)  # readelf's lines were read
                self.assertEqual([name for name in libraries if LIBAV.match(name)], [])

    def test_run_without_a_file_maps_none(self):
        run, libraries = loaded(["--json", "--size", "700MB", "--duration", "1:30:00"])
        self.assertEqual(run.returncode, 0, run.stderr[-2000:])
        self.assertIn("libc.so.6", libraries)
        self.assertEqual([name for name in libraries if LIBAV.match(name)], [])

    def test_run_reading_a_file_loads_them(self):
        path = os.path.join(SCRATCH, "no_media.bin")
        with open(path, "wb") as f:
            f.write(b"no media file\n" * 64)
        run, libraries = loaded(["--source", path])
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("ondrel-cli: --source: '%s': no format that FFmpeg reads, or cut or damaged in its "
                      "headers" % path,
                      run.stderr)
        for library in ("libavformat", "libavcodec", "libavutil"):
            self.assertTrue(any(name.startswith(library + ".so.") for name in libraries),
                            library)


if __name__ == "__main__":
    SCRATCH, CLI = sys.argv[1], sys.argv[2]
    PROGRAMS = sys.argv[2:]
    os.makedirs(SCRATCH, exist_ok=True)
    unittest.main(argv=sys.argv[:1])
