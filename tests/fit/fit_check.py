#!/usr/bin/env python3
"""ondrel-fit end to end: real encodes of clips made here, each landing within
[target - tolerance, target]; an interrupted run, a failing ffmpeg and an
OUTPUT that exists.

usage: fit_check.py ONDREL_FIT WORK_DIR CASE"""
import glob
import json
import os
import shutil
import signal
import subprocess
import sys
import time

FPS = 25
SOUND = 'sine=f=330:r=48000'


def ffmpeg(*args):
    subprocess.run(['ffmpeg', '-nostdin', '-v', 'error', '-y', *args], check=True)


def make_clip(path, seconds):
    """480x270 at 25 fps: moving test pictures, then a cut to a zooming
    fractal, with noise, and an AC3 track: as a source holds them."""
    if os.path.exists(path):
        return
    half = seconds / 2
    ffmpeg('-f', 'lavfi', '-i', f'testsrc2=s=480x270:r={FPS}:d={half}',
           '-f', 'lavfi', '-i', f'mandelbrot=s=480x270:r={FPS},trim=duration={half}',
           '-f', 'lavfi', '-i', f'{SOUND}:d={seconds},aformat=channel_layouts=stereo',
           '-filter_complex', '[0:v][1:v]concat=n=2:v=1:a=0,noise=alls=12:allf=t[v]',
           '-map', '[v]', '-map', '2:a', '-c:v', 'libx264', '-preset', 'ultrafast', '-crf', '16',
           '-c:a', 'ac3', '-b:a', '192k', path + '.mkv')
    os.rename(path + '.mkv', path)


def probe(path):
    """The codecs of the file's streams (a transport stream's programs list
    them again: not those)."""
    out = subprocess.run(['ffprobe', '-v', 'error', '-show_entries', 'stream=codec_name',
                          '-of', 'json', path], check=True, capture_output=True, text=True).stdout
    return [s['codec_name'] for s in json.loads(out)['streams']]


def passes_of(table):
    """The table's rows: (pass, kbps, bytes)."""
    rows = []
    for line in table.splitlines():
        cells = line.split()
        if len(cells) >= 3 and cells[0].isdigit():
            rows.append((int(cells[0]), int(cells[1]), int(cells[2])))
    return rows


# (case, clip seconds, OUTPUT's extension, target option, its bytes, options,
#  the codecs of the file, whether the plain two-pass must land over)
ENCODES = {
    'avi_h264_ac3': (30, 'avi', ['--size-kb', '2500'], 2500 * 1024, ['--preset', 'veryfast'],
                     ['h264', 'ac3'], False),
    'mkv_h264_aac': (30, 'mkv', ['--size-kb', '2500'], 2500 * 1024,
                     ['--preset', 'veryfast', '--add-audio', 'aac:128k'], ['h264', 'aac'], False),
    'mp4_h264_ac3': (30, 'mp4', ['--size-kb', '2500'], 2500 * 1024, ['--preset', 'veryfast'],
                     ['h264', 'ac3'], False),
    'mkv_hevc_ac3': (16, 'mkv', ['--size-kb', '1200'], 1200 * 1024,
                     ['--vcodec', 'hevc', '--preset', 'veryfast'], ['hevc', 'ac3'], False),
    'mp4_hevc_aac': (16, 'mp4', ['--size', '1MB'], 1000000,
                     ['--vcodec', 'hevc', '--preset', 'veryfast', '--add-audio', 'aac:96k'],
                     ['hevc', 'aac'], False),
    'mp4_h264_kept_and_new': (16, 'mp4', ['--size', '1.5MB'], 1500000,
                              ['--preset', 'veryfast', '--keep', 'a:0', '--add-audio', 'aac:96k'],
                              ['h264', 'ac3', 'aac'], False),
    'over_after_two_pass': (20, 'mkv', ['--size', '2MB'], 2000000, [], ['h264', 'ac3'], True),
    # Transport streams: the kind by the extension, whatever name the pass
    # writes under.
    'ts_h264_ac3': (30, 'ts', ['--size-kb', '2500'], 2500 * 1024, ['--preset', 'veryfast'],
                    ['h264', 'ac3'], False),
    # A kbps more moves a transport stream by more than its own bytes (the
    # last packets of other frames): targets of a tolerance of three.
    'm2ts_h264_aac': (16, 'm2ts', ['--size', '3MB'], 3000000,
                      ['--preset', 'veryfast', '--add-audio', 'aac:128k'], ['h264', 'aac'], False),
    'mts_h264_ac3': (16, 'mts', ['--size', '3MB'], 3000000, ['--preset', 'veryfast'],
                     ['h264', 'ac3'], False),
}
# The packets of a transport stream by extension: 188 bytes, or M2TS's 192
# (a 4-byte header before each) in whole units of 32.
PACKET_BYTES = {'ts': 188, 'mts': 188, 'm2ts': 192}
M2TS_UNIT_BYTES = 32 * 192


def transport_kind(path):
    """'ts' or 'm2ts' by where the sync bytes stand, or None."""
    with open(path, 'rb') as f:
        head = f.read(4 * 192)
    size = os.path.getsize(path)
    if all(head[k * 188] == 0x47 for k in range(4)) and size % 188 == 0:
        return 'ts'
    if all(head[4 + k * 192] == 0x47 for k in range(4)) and size % M2TS_UNIT_BYTES == 0:
        return 'm2ts'
    return None


def run_fit(tool, args, tmp, env=None):
    env = dict(os.environ, **(env or {}), TMPDIR=tmp)
    return subprocess.Popen([tool, *args], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


def start(tool, work, tmp, seconds, name, args, env=None):
    """ondrel-fit on a clip of these seconds into work/name, made afresh."""
    clip = os.path.join(work, f'clip{seconds}.mkv')
    make_clip(clip, seconds)
    out = os.path.join(work, name)
    if os.path.exists(out):
        os.remove(out)
    return run_fit(tool, [clip, out, *args], tmp, env), out


def leftovers(work, tmp):
    return glob.glob(os.path.join(work, '*.part')) + os.listdir(tmp)


def check_encode(tool, work, tmp, case):
    seconds, ext, target_args, target, options, codecs, over_first = ENCODES[case]
    fit, out = start(tool, work, tmp, seconds, f'out.{ext}', [*target_args, *options])
    table, said = fit.communicate()
    print(table, said, sep='', end='')
    if fit.returncode != 0:
        return f'exit status {fit.returncode}'
    tolerance = max(0.002 * target, 125 * seconds)
    size = os.path.getsize(out)
    print(f'{case}: {size} B, {size - target:+d} B against {target} B '
          f'(allowed -{tolerance:.0f})')
    rows = passes_of(table)
    if not target - tolerance <= size <= target:
        return f'{size} B is not within [{target - tolerance:.0f}, {target}]'
    if not rows or rows[-1][2] < size or size not in [r[2] for r in rows]:
        return f'the table {rows} does not hold the file kept'
    if over_first and rows[0][2] <= target:
        return f'the plain two-pass landed at {rows[0][2]} B, not over {target} B'
    if probe(out) != codecs:
        return f'the file holds {probe(out)}, not {codecs}'
    if ext in PACKET_BYTES and transport_kind(out) != ('m2ts' if ext == 'm2ts' else 'ts'):
        return f'.{ext} reads back as {transport_kind(out)}'
    if leftovers(work, tmp):
        return f'left behind: {leftovers(work, tmp)}'
    return None


def check_interrupt(tool, work, tmp):
    """SIGINT while pass 2 writes: no OUTPUT, no temporaries."""
    fit, out = start(tool, work, tmp, 30, 'stopped.mkv', ['--size-kb', '2500', '--preset', 'slower'])
    part = out + '.pass2.part'
    deadline = time.monotonic() + 120
    while not (os.path.exists(part) and os.path.getsize(part) > 0):
        if fit.poll() is not None:
            return f'ended with {fit.returncode} before pass 2 wrote: {fit.communicate()[1]}'
        if time.monotonic() > deadline:
            fit.kill()
            return 'pass 2 wrote nothing in 120 s'
        time.sleep(0.05)
    fit.send_signal(signal.SIGINT)
    fit.communicate(timeout=60)
    if fit.returncode != -signal.SIGINT:
        return f'exit status {fit.returncode}, not the SIGINT it was sent'
    if os.path.exists(out) or leftovers(work, tmp):
        return f'left behind: {[out] if os.path.exists(out) else []} {leftovers(work, tmp)}'
    return None


def check_failing_ffmpeg(tool, work, tmp):
    fit, out = start(tool, work, tmp, 4, 'failed.mp4', ['--size-kb', '500', '--vf', 'nosuchfilter'])
    _, said = fit.communicate()
    if fit.returncode != 4 or "No such filter: 'nosuchfilter'" not in said:
        return f'exit status {fit.returncode}: {said}'
    if os.path.exists(out) or leftovers(work, tmp):
        return f'left behind: {leftovers(work, tmp)}'
    return None


def check_existing_output(tool, work, tmp):
    out = os.path.join(work, 'exists.mkv')
    with open(out, 'wb') as f:
        f.write(b'mine')
    clip = os.path.join(work, 'clip4.mkv')
    make_clip(clip, 4)
    fit = run_fit(tool, [clip, out, '--size-kb', '500'], tmp)
    _, said = fit.communicate()
    with open(out, 'rb') as f:
        kept = f.read()
    if fit.returncode != 2 or '-y' not in said or kept != b'mine':
        return f'exit status {fit.returncode}, OUTPUT {kept!r}: {said}'
    return None


def fake_ffmpeg(work, **env):
    """PATH and the environment for tests/fit/fixed_size_ffmpeg.sh as ffmpeg."""
    bin_dir = os.path.join(work, 'bin')
    os.makedirs(bin_dir, exist_ok=True)
    fake = os.path.join(bin_dir, 'ffmpeg')
    if not os.path.exists(fake):
        os.symlink(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                'fixed_size_ffmpeg.sh'), fake)
    return dict(env, REAL_FFMPEG=shutil.which('ffmpeg'),
                PATH=bin_dir + os.pathsep + os.environ['PATH'])


def check_no_fit(tool, work, tmp):
    """Every pass's file 1 % over, whatever its rate: exit 1, the nearest file
    kept aside, after the three corrective passes."""
    nearest = os.path.join(work, 'small.over.mkv')
    if os.path.exists(nearest):
        os.remove(nearest)
    target = 500 * 1024
    fit, out = start(tool, work, tmp, 4, 'small.mkv', ['--size-kb', '500', '--preset', 'ultrafast'],
                     fake_ffmpeg(work, FIT_FILE_BYTES=str(target * 101 // 100)))
    table, said = fit.communicate()
    print(table, said, sep='', end='')
    if fit.returncode != 1 or 'bytes (1.000 %) over the target' not in said:
        return f'exit status {fit.returncode}: {said}'
    if os.path.exists(out) or not os.path.exists(nearest) or leftovers(work, tmp):
        return f'OUTPUT {os.path.exists(out)}, the nearest {os.path.exists(nearest)}, ' \
               f'left behind: {leftovers(work, tmp)}'
    if len(passes_of(table)) != 4:
        return f'not four passes: {passes_of(table)}'
    return None


def check_old_ffmpeg(tool, work, tmp):
    fit, _ = start(tool, work, tmp, 4, 'old.mkv', ['--size-kb', '500'],
                   fake_ffmpeg(work, FIT_VERSION='4.4.2-0ubuntu0.22.04.1'))
    _, said = fit.communicate()
    if fit.returncode != 4 or '5.1 or later' not in said or '4.4.2' not in said:
        return f'exit status {fit.returncode}: {said}'
    return None


CHECKS = {'no_fit': check_no_fit, 'old_ffmpeg': check_old_ffmpeg, 'interrupted': check_interrupt, 'failing_ffmpeg': check_failing_ffmpeg,
          'existing_output': check_existing_output}


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tool, work, case = sys.argv[1:]
    work = os.path.join(work, case)
    tmp = os.path.join(work, 'tmp')
    # What a failed run before left; the clips stay.
    shutil.rmtree(tmp, ignore_errors=True)
    os.makedirs(tmp)
    for part in glob.glob(os.path.join(work, '*.part')):
        os.remove(part)
    if case in ENCODES:
        failure = check_encode(tool, work, tmp, case)
    else:
        failure = CHECKS[case](tool, work, tmp)
    if failure:
        print(f'FAIL {case}: {failure}')
        return 1
    print(f'ok {case}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
