#!/usr/bin/env python3
"""scripts/bench's row for ondrel-fit: on clips made here of varied content
and length (5 s to 5 min; scene cuts, a late video, variable timing, a
damaged frame, empty AVI slots, packed B-frames, odd rates), the plain
two-pass at the planned rate (the command lines of ondrel-fit --dry-run, run
as they are) beside ondrel-fit itself: the miss of each, whether ondrel-fit's
pass 2 already landed in its window (at the planned rate or one run beside it
by --jobs), the passes it needed (a round of rates run at once counted as one)
and the encodes, and its wall-clock time against the two passes alone (the
quickest of three runs of each, in turn). Beside
them, how far pass 1's own statistics (the bits its log gives each frame)
missed the rate it was asked for: what a corrective step could read before
pass 2.

usage: fit_bench.py ONDREL_FIT WORK_DIR [--jobs N] [RUN...]"""
import glob
import os
import re
import shlex
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'fit'))
import fit_check  # noqa: E402

SOUND = fit_check.SOUND
REPEATS = 3


def picture(source, size, rate, seconds, noise=8):
    """A lavfi video input of these seconds, with temporal noise."""
    joined = ':' if '=' in source else '='
    return ['-f', 'lavfi', '-i', f'{source}{joined}s={size}:r={rate},trim=duration={seconds},'
            f'noise=alls={noise}:allf=t']


def cuts(size, seconds, sources):
    """A cut between each of the sources, in equal parts, and an AC3 track."""
    part = seconds / len(sources)
    args = []
    for source in sources:
        args += picture(source, size, 25, part)
    n = len(sources)
    args += ['-f', 'lavfi', '-i', f'{SOUND}:d={seconds}']
    chain = ''.join(f'[{i}:v]' for i in range(n)) + f'concat=n={n}:v=1:a=0[v]'
    return args + ['-filter_complex', chain, '-map', '[v]', '-map', f'{n}:a', '-c:v', 'libx264',
                   '-preset', 'ultrafast', '-crf', '16', '-c:a', 'ac3', '-b:a', '128k']


SCENES = ['testsrc2', 'mandelbrot', 'life=mold=10:ratio=0.1:death_color=#400000',
          'smptehdbars', 'cellauto=rule=110', 'rgbtestsrc']
# Each clip's ffmpeg arguments (the file name last, its extension the
# container), or the quirk of the tests' table that it is.
CLIPS = {
    'cut5': cuts('480x270', 5, SCENES[:2]),
    'cut12': cuts('480x270', 12, SCENES[:3]),
    'cuts60': cuts('640x360', 60, SCENES),
    'still120': [*picture('smptebars', '640x360', 25, 120, noise=3), '-f', 'lavfi', '-i',
                 f'{SOUND}:d=120', '-c:v', 'libx264', '-preset', 'ultrafast', '-crf', '18',
                 '-c:a', 'aac', '-b:a', '96k'],
    'noisy45': [*picture('testsrc2', '480x270', 30, 45, noise=40), '-c:v', 'libx264',
                '-preset', 'ultrafast', '-crf', '18'],
    'life90': [*picture('life=mold=10:ratio=0.3', '320x240', 25, 90, noise=2), '-c:v', 'mpeg4',
               '-q:v', '3'],
    'cuts300': cuts('480x270', 300, SCENES * 2),
    'offset': 'offset', 'vfr': 'vfr', 'damaged': 'damaged', 'avi_gaps': 'avi_gaps',
    'packed': 'packed', 'rate10': 'rate10', 'rate23.976': 'rate23.976',
}
CLIP_FILES = {'still120': 'mp4', 'life90': 'avi'}

# (clip, OUTPUT's extension, the whole file's kbps, options)
RUNS = {
    'cut5_mp4': ('cut5', 'mp4', 700, []),
    'cut5_mkv_hevc': ('cut5', 'mkv', 600, ['--vcodec', 'hevc']),
    'cut12_avi': ('cut12', 'avi', 550, []),
    'cuts60_mp4': ('cuts60', 'mp4', 900, []),
    'still120_mkv': ('still120', 'mkv', 500, []),
    'noisy45_mp4': ('noisy45', 'mp4', 900, []),
    'life90_mkv': ('life90', 'mkv', 300, []),
    'cuts300_mp4': ('cuts300', 'mp4', 600, []),
    'offset_mp4': ('offset', 'mp4', 400, []),
    'offset_avi': ('offset', 'avi', 450, []),
    'vfr_mkv_hevc': ('vfr', 'mkv', 300, ['--vcodec', 'hevc']),
    'damaged_mp4': ('damaged', 'mp4', 300, []),
    'avi_gaps_avi': ('avi_gaps', 'avi', 450, []),
    'avi_gaps_mkv_hevc': ('avi_gaps', 'mkv', 350, ['--vcodec', 'hevc']),
    'packed_mp4': ('packed', 'mp4', 400, []),
    'rate10_mkv': ('rate10', 'mkv', 300, []),
    'rate23.976_mp4_hevc': ('rate23.976', 'mp4', 250, ['--vcodec', 'hevc']),
}


def make(work, clip):
    args = CLIPS[clip]
    if isinstance(args, str):
        return fit_check.make_quirk(work, args)
    path = os.path.join(work, f'{clip}.{CLIP_FILES.get(clip, "mkv")}')
    if not os.path.exists(path):
        part = path + '.part' + os.path.splitext(path)[1]
        fit_check.ffmpeg(*args, part)
        os.rename(part, path)
    return path


def timed(args, cwd, allowed=(0,)):
    start = time.monotonic()
    done = subprocess.run(args, cwd=cwd, capture_output=True, text=True)
    if done.returncode not in allowed:
        sys.exit(f'{" ".join(args)}: {done.stderr}')
    return time.monotonic() - start, done.stdout, done.returncode


def first_pass_bits(folder):
    """The bits pass 1's log gives its frames, all told."""
    bits = 0
    for log in glob.glob(os.path.join(folder, 'x26*.log')):
        with open(log) as f:
            for line in f:
                bits += sum(int(n) for n in re.findall(r'(?:tex|mv|misc):(\d+)', line))
    return bits


def main():
    tool, work = os.path.abspath(sys.argv[1]), sys.argv[2]
    chosen = sys.argv[3:]
    jobs = 'its default'
    if chosen[:1] == ['--jobs']:
        jobs, chosen = chosen[1], chosen[2:]
    chosen = chosen or list(RUNS)
    sources = os.path.join(work, 'sources')
    os.makedirs(sources, exist_ok=True)
    print(f"   {'run':20} {'s':>5} {'two-pass':>9} {'pass 1':>7} {'pass 2':>8} {'kept':>8} "
          f"{'passes':>6} {'encodes':>7} {'two-pass s':>10} {'fit s':>7} {'ratio':>5}")
    ratios, in_window, missed, passes, encodes = [], 0, 0, [], []
    for case in chosen:
        clip, ext, kbps, options = RUNS[case]
        source = make(sources, clip)
        seconds = fit_check.video_span(source)
        target_kb = round(seconds * kbps * 1000 / 8 / 1024)
        target = target_kb * 1024
        target_args = ['--size-kb', str(target_kb), '--preset', 'veryfast', *options]
        fit_args = [] if jobs == 'its default' else ['--jobs', jobs]
        folder = os.path.join(work, case)
        logs = os.path.join(folder, 'logs')
        os.makedirs(logs, exist_ok=True)
        plain = os.path.join(folder, f'plain.{ext}')
        fitted = os.path.join(folder, f'fitted.{ext}')
        def clear():
            for path in glob.glob(os.path.join(folder, '*.' + ext)) + \
                    glob.glob(os.path.join(logs, '*')):
                os.remove(path)
        clear()
        _, recipe, _ = timed([tool, source, plain, *target_args, '--dry-run'], folder)
        lines = [shlex.split(line) for line in recipe.splitlines() if line.startswith('ffmpeg')]
        # The two in turn, each's quickest of REPEATS: the other builds on
        # the machine stretch a run now and then.
        plain_seconds = fit_seconds = float('inf')
        for _ in range(REPEATS):
            clear()
            plain_seconds = min(plain_seconds, sum(
                timed([line[0], '-nostdin', '-v', 'error', '-y', *line[1:]], folder)[0]
                for line in lines))
            # Exit 1: no pass fitted, the nearest file kept aside.
            took, table, status = timed([tool, source, fitted, *target_args, *fit_args,
                                         '--keep-logs', logs], folder, (0, 1))
            fit_seconds = min(fit_seconds, took)
        kept = fitted if status == 0 else glob.glob(os.path.join(folder, 'fitted.*.' + ext))[0]
        rows = fit_check.passes_of(table)
        tolerance = float(re.search(r'fits up to (\d+) bytes under', table).group(1))
        # Pass 2 at the planned rate, and beside it (--jobs) the rates run at once.
        first = rows[0]
        landed = any(target - tolerance <= size <= target for n, _, size in rows if n == 2)
        in_window += landed
        passes.append(len({n for n, _, _ in rows}) + 1)
        encodes.append(len(rows) + 1)
        missed += status != 0
        # Pass 1's bits against what its rate (the dry run's) makes over the
        # encode's length.
        planned = int(re.match(r'# (\d+) kbps', recipe).group(1))
        asked = planned * 1000 * fit_check.video_span(kept)
        pass1_miss = first_pass_bits(logs) / asked - 1
        ratios.append(fit_seconds / plain_seconds)

        def miss(size):
            return f'{100 * (size - target) / target:+.2f}%'
        print(f'   {case:20} {seconds:5.0f} {miss(os.path.getsize(plain)):>9} '
              f'{100 * pass1_miss:+6.1f}% {miss(first[2]):>8}{"*" if landed else " "}'
              f'{miss(os.path.getsize(kept)):>8}{" " if status == 0 else "!"}{passes[-1]:5} {encodes[-1]:7} {plain_seconds:10.1f} '
              f'{fit_seconds:7.1f} {ratios[-1]:5.2f}', flush=True)
    print(f'   {missed} of {len(chosen)} runs fitted in no pass (!); '
          f'pass 2 in its window (*): {in_window} of {len(chosen)} runs '
          f'({100 * in_window / len(chosen):.0f} %); passes {statistics.mean(passes):.2f} '
          f'on average (pass 1 counted), {max(passes)} at most; encodes (the rates run at '
          f'once, --jobs {jobs}) {statistics.mean(encodes):.2f} on average')
    print(f'   median wall clock of ondrel-fit to the two passes alone: '
          f'{statistics.median(ratios):.2f} (at most 1.5 wanted)')
    return 0


if __name__ == '__main__':
    sys.exit(main())
