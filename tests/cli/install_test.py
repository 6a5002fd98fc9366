#!/usr/bin/env python3
"""cmake --install of the native tree puts every file under its prefix: each
path of the install manifest lies under it and was written, the files named
(relative to the prefix) among them. Installed under a DESTDIR in WORK_DIR,
so that a file put outside the prefix stays in WORK_DIR.

usage: install_test.py BUILD_DIR WORK_DIR FILE..."""
import os
import shutil
import subprocess
import sys

PREFIX = '/opt/ondrel'


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    build, work, expected = sys.argv[1], sys.argv[2], sys.argv[3:]
    shutil.rmtree(work, ignore_errors=True)
    destdir = os.path.join(work, 'dest')
    subprocess.run(['cmake', '--install', build, '--prefix', PREFIX], check=True,
                   env={**os.environ, 'DESTDIR': destdir}, stdout=subprocess.DEVNULL)
    with open(os.path.join(build, 'install_manifest.txt')) as f:
        installed = f.read().split()
    # The manifest names the paths without the DESTDIR.
    root = PREFIX + '/'
    outside = [path for path in installed if not path.startswith(root)]
    missing = [path for path in installed if not os.path.isfile(destdir + path)]
    absent = [name for name in expected if root + name not in installed]
    for label, paths in (('outside the prefix', outside), ('not written', missing),
                         ('not installed', absent)):
        for path in paths:
            print(f'{label}: {path}')
    return 1 if outside or missing or absent else 0


if __name__ == '__main__':
    sys.exit(main())
