#!/usr/bin/env python3
"""scripts/bench's row for ondrel-fit: on the clips of its tests, the plain
two-pass at the planned rate (the command lines of ondrel-fit --dry-run, run
as they are) beside ondrel-fit itself: the miss of each, the passes ondrel-fit
needed, and its wall-clock time against the two passes alone.

usage: fit_bench.py ONDREL_FIT WORK_DIR"""
import os
import shlex
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'fit'))
import fit_check  # noqa: E402


def timed(args, cwd):
    start = time.monotonic()
    done = subprocess.run(args, cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f'{" ".join(args)}: {done.stderr}')
    return time.monotonic() - start, done.stdout


def main():
    tool, work = os.path.abspath(sys.argv[1]), sys.argv[2]
    print(f"   {'clip':22} {'two-pass':>9} {'ondrel-fit':>10} {'passes':>6} "
          f"{'two-pass s':>10} {'fit s':>7} {'ratio':>6}")
    ratios = []
    for case, (seconds, ext, target_args, target, options, _, _) in fit_check.ENCODES.items():
        folder = os.path.join(work, case)
        os.makedirs(folder, exist_ok=True)
        clip = os.path.join(folder, f'clip{seconds}.mkv')
        fit_check.make_clip(clip, seconds)
        plain = os.path.join(folder, f'plain.{ext}')
        fitted = os.path.join(folder, f'fitted.{ext}')
        for path in (plain, fitted):
            if os.path.exists(path):
                os.remove(path)
        _, recipe = timed([tool, clip, plain, *target_args, *options, '--dry-run'], folder)
        lines = [shlex.split(line) for line in recipe.splitlines() if line.startswith('ffmpeg')]
        plain_seconds = 0
        for line in lines:
            plain_seconds += timed([line[0], '-nostdin', '-v', 'error', '-y', *line[1:]],
                                   folder)[0]
        fit_seconds, table = timed([tool, clip, fitted, *target_args, *options], folder)
        passes = len(fit_check.passes_of(table)) + 1
        plain_miss = (os.path.getsize(plain) - target) / target
        fit_miss = (os.path.getsize(fitted) - target) / target
        ratios.append(fit_seconds / plain_seconds)
        print(f'   {case:22} {100 * plain_miss:+8.3f}% {100 * fit_miss:+9.3f}% {passes:6} '
              f'{plain_seconds:10.2f} {fit_seconds:7.2f} {ratios[-1]:6.2f}')
    print(f'   median ratio of ondrel-fit to the two passes alone: '
          f'{statistics.median(ratios):.2f} (at most 1.6 wanted)')
    return 0


if __name__ == '__main__':
    sys.exit(main())
