#!/usr/bin/env python3
"""The first-pass reader's fuzz seeds: the logs of short first passes that
ffmpeg makes, cut to their first 40 frames (a fuzz input stays small).

usage: first_pass_seeds.py OUT_DIR"""
import os
import subprocess
import sys

CLIP = 'testsrc2=s=160x90:r=25:d=2,noise=alls=10:allf=t:all_seed=1'
PASSES = [
    ('x264_b0', ['-c:v', 'libx264', '-bf', '0']),
    ('x264_b3', ['-c:v', 'libx264', '-bf', '3', '-g', '12']),
    ('x264_open', ['-c:v', 'libx264', '-bf', '2', '-x264-params', 'open-gop=1:keyint=10:min-keyint=2']),
    ('x265', ['-c:v', 'libx265']),
]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, options in PASSES:
        log = os.path.join(out, name + '.stats')
        if 'libx265' in options:
            extra = ['-x265-params', f'pass=1:stats={log}:log-level=error']
        else:
            extra = ['-pass', '1', '-passlogfile', os.path.join(out, name)]
        subprocess.run(['ffmpeg', '-nostdin', '-v', 'error', '-y', '-f', 'lavfi', '-i', CLIP,
                        *options, '-b:v', '200k', *extra, '-f', 'null', '-'], check=True)
        if 'libx265' not in options:
            os.replace(os.path.join(out, name + '-0.log'), log)
        with open(log) as f:
            lines = f.readlines()[:41]
        with open(os.path.join(out, name + '.log'), 'w') as f:
            f.writelines(lines)
        for leftover in os.listdir(out):
            if not leftover.endswith('.log'):
                os.remove(os.path.join(out, leftover))
    return 0


if __name__ == '__main__':
    sys.exit(main())
