#!/usr/bin/env python3
"""ondrel-fit end to end: real encodes of clips made here, each landing within
[target - tolerance, target]; an interrupted run, a failing ffmpeg and an
OUTPUT that exists.

usage: fit_check.py ONDREL_FIT WORK_DIR CASE"""
import glob
import json
import os
import pty
import re
import shutil
import select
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
    # libx264's second pass lands 0.05 % over 2.4 MB here (at 2 MB, under).
    'over_after_two_pass': (20, 'mkv', ['--size', '2.4MB'], 2400000, [], ['h264', 'ac3'], True),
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


DAMAGED_PACKET = 30
# The quirks of the files people have, each made here at 320x180: how ffmpeg
# makes each source.
TEST_PICTURE = 'testsrc2=s=320x180:r={rate}:d={seconds}'
QUIRKS = {
    # The video starts 1.5 s after its audio (a start offset on a lone
    # stream does not show the fault: the output starts where it starts).
    'offset': ['-itsoffset', '1.5', '-f', 'lavfi', '-i', TEST_PICTURE.format(rate=25, seconds=16),
               '-f', 'lavfi', '-i', f'{SOUND}:d=17.5', '-map', '0:v', '-map', '1:a',
               '-c:v', 'libx264', '-preset', 'ultrafast', '-crf', '20', '-c:a', 'ac3',
               '-b:a', '128k', '{out}.mkv'],
    # 240 frames at 30 fps, then 240 more in 4 s, no audio: the encoder's
    # time base of 1/30 s gives the later ones in pairs of one time.
    'vfr': ['-f', 'lavfi', '-i', TEST_PICTURE.format(rate=30, seconds=16), '-vf',
            "noise=alls=8:allf=t,setpts='if(lt(N,240),2*N,N+240)/(60*TB)'",
            '-fps_mode', 'passthrough', '-c:v', 'libx264', '-preset', 'ultrafast', '-crf', '20',
            '{out}.mkv'],
    # A phone's variable rate: 240 frames at 30 fps, then 240 at 60 fps, each
    # at a time of its own, and its audio; MP4 says 40 fps.
    'vfr_phone': ['-f', 'lavfi', '-i', TEST_PICTURE.format(rate=30, seconds=16), '-f', 'lavfi',
                  '-i', f'{SOUND}:d=12', '-vf',
                  "noise=alls=8:allf=t,settb=1/60,setpts='if(lt(N,240),2*N,N+240)'",
                  '-fps_mode', 'passthrough', '-r', '60', '-c:v', 'libx264', '-preset',
                  'ultrafast', '-crf', '20', '-c:a', 'ac3', '-b:a', '128k', '{out}.mp4'],
    # Packet DAMAGED_PACKET damaged: the MPEG-4 Part 2 decoder drops its frame.
    'damaged': ['-f', 'lavfi', '-i', TEST_PICTURE.format(rate=25, seconds=16), '-vf',
                'noise=alls=8:allf=t', '-c:v', 'mpeg4', '-q:v', '4',
                '-bsf:v', f"noise=amount='if(eq(n\\,{DAMAGED_PACKET})\\,2\\,0)'", '{out}.mkv'],
    # A capture that repeats frames by empty chunks: every third of frames
    # 30 to 300 kept, the gaps left empty.
    'avi_gaps': ['-f', 'lavfi', '-i', TEST_PICTURE.format(rate=30, seconds=16), '-f', 'lavfi',
                 '-i', f'{SOUND}:d=16', '-vf',
                 "noise=alls=8:allf=t,select='not(between(n,30,300)*mod(n,3))'",
                 '-fps_mode', 'passthrough', '-r', '30', '-c:v', 'libx264', '-preset',
                 'ultrafast', '-crf', '20', '-c:a', 'ac3', '{out}.avi'],
    # An old capture's MPEG-4 Part 2 with packed B-frames: each B-frame in
    # the chunk of the P-frame before it, its own slot an empty frame.
    # libxvid packs them into AVI; ffmpeg's own encoder never does.
    'packed': ['-f', 'lavfi', '-i', TEST_PICTURE.format(rate=25, seconds=16), '-f', 'lavfi',
               '-i', f'{SOUND}:d=16', '-vf', 'noise=alls=8:allf=t', '-c:v', 'libxvid', '-bf', '2',
               '-q:v', '4', '-c:a', 'libmp3lame', '-b:a', '128k', '{out}.avi'],
    'rate10': ['-f', 'lavfi', '-i', TEST_PICTURE.format(rate=10, seconds=20), '-f', 'lavfi',
               '-i', f'{SOUND}:d=20', '-c:v', 'libx264', '-preset', 'ultrafast', '-crf', '20',
               '-c:a', 'aac', '{out}.mp4'],
    'rate23.976': ['-f', 'lavfi', '-i', TEST_PICTURE.format(rate='2997/125', seconds=16),
                   '-c:v', 'libx264', '-preset', 'ultrafast', '-crf', '20', '{out}.mp4'],
    # 5 s with a scene cut: at libx264's own rate tolerance its size barely
    # followed its rate (554 to 580 kbps moved it 280 B a kbps, with steps
    # back, where a kbps makes 625 B and the window is 874 B wide).
    'scene_cut': ['-f', 'lavfi', '-i',
                  'testsrc2=s=480x270:r=25,trim=duration=2.5,noise=alls=8:allf=t',
                  '-f', 'lavfi', '-i',
                  'mandelbrot=s=480x270:r=25,trim=duration=2.5,noise=alls=8:allf=t',
                  '-f', 'lavfi', '-i', f'{SOUND}:d=5', '-filter_complex',
                  '[0:v][1:v]concat=n=2:v=1:a=0[v]', '-map', '[v]', '-map', '2:a', '-c:v',
                  'libx264', '-preset', 'ultrafast', '-crf', '16', '-c:a', 'ac3', '-b:a', '128k',
                  '{out}.mkv'],
    # For the least targets: 20 s alone.
    'long': ['-f', 'lavfi', '-i', TEST_PICTURE.format(rate=25, seconds=20), '-c:v', 'libx264',
             '-preset', 'ultrafast', '{out}.mkv'],
    'one_frame': ['-f', 'lavfi', '-i', TEST_PICTURE.format(rate=25, seconds=0.04), '-c:v',
                  'libx264', '-preset', 'ultrafast', '{out}.mkv'],
    # One sharp frame: its size grows by a third of its rate's share, every
    # pass landing under the target until the rate doubles.
    'still_frame': ['-f', 'lavfi', '-i', 'testsrc2=s=640x360:r=25', '-frames:v', '1', '-c:v',
                    'libx264', '-preset', 'ultrafast', '-crf', '5', '{out}.mkv'],
    # Half a second of noise: its size grows as the rate's cube or more, and
    # jumps by 5 % between whole rates.
    'noisy_half': ['-f', 'lavfi', '-i', 'testsrc2=s=640x360:r=25,noise=alls=10:allf=t', '-t',
                   '0.5', '-c:v', 'libx264', '-crf', '10', '{out}.mkv'],
    # A length whose tenths round up to the next minute.
    'minute_less': ['-f', 'lavfi', '-i', 'testsrc2=s=64x36:r=50:d=59.98', '-c:v', 'libx264',
                    '-preset', 'ultrafast', '{out}.mkv'],
}

# Quirks cut out of another's file by stream copy, from a moment on: MP4's
# edit list hides the frames from the keyframe before it (decoded, never
# shown).
CUTS = {'cut': ('rate10', '2.5')}

# (the quirk, OUTPUT's extension, the target in KB, options, the codecs of
#  the file, words said: {damaged} the damaged packet's time)
QUIRK_ENCODES = {
    'offset_mp4': ('offset', 'mp4', 1200, [], ['h264', 'ac3'], None),
    'offset_mkv_hevc': ('offset', 'mkv', 1200, ['--vcodec', 'hevc'], ['hevc', 'ac3'], None),
    'offset_avi': ('offset', 'avi', 1200, [], ['h264', 'ac3'], None),
    'vfr_mp4': ('vfr', 'mp4', 1200, [], ['h264'], None),
    'vfr_mkv_hevc': ('vfr', 'mkv', 1200, ['--vcodec', 'hevc'], ['hevc'], None),
    'vfr_avi_fps': ('vfr', 'avi', 1200, ['--fps', '30'], ['h264'], None),
    # AVI's one rate at 40 fps would give frames 1/60 s apart one slot.
    'vfr_phone_avi': ('vfr_phone', 'avi', 1200, [], ['h264', 'ac3'],
                      'at 60 fps each of the source\'s frames has a slot of its own'),
    'damaged_mp4': ('damaged', 'mp4', 1200, [], ['h264'],
                    '1 frame could not be decoded (at {damaged}); the encode has 399 frames'),
    'avi_gaps_mp4': ('avi_gaps', 'mp4', 1200, [], ['h264', 'ac3'], None),
    'avi_gaps_avi': ('avi_gaps', 'avi', 1200, [], ['h264', 'ac3'], None),
    'avi_gaps_mkv_hevc': ('avi_gaps', 'mkv', 1200, ['--vcodec', 'hevc'], ['hevc', 'ac3'], None),
    'packed_mp4': ('packed', 'mp4', 1200, [], ['h264', 'mp3'], None),
    'packed_mkv': ('packed', 'mkv', 1200, [], ['h264', 'mp3'], None),
    'rate10_mkv': ('rate10', 'mkv', 1200, [], ['h264', 'aac'], None),
    'cut_mkv': ('cut', 'mkv', 1200, [], ['h264', 'aac'], None),
    # The audio copied from its first packet on, a second before the video's
    # first frame shown.
    'cut_avi': ('cut', 'avi', 1200, [], ['h264', 'aac'], None),
    'rate23.976_mp4_hevc': ('rate23.976', 'mp4', 1200, ['--vcodec', 'hevc'], ['hevc'], None),
    'one_frame_mkv': ('one_frame', 'mkv', 6, [], ['h264'], None),
    'still_frame_mp4': ('still_frame', 'mp4', 20, ['--jobs', '1'], ['h264'],
                        None),
    'noisy_half_mp4': ('noisy_half', 'mp4', 100, ['--jobs', '1'], ['h264'],
                       None),
    'noisy_half_mkv': ('noisy_half', 'mkv', 100, ['--jobs', '1'], ['h264'],
                       None),
    # One pass at a time: each rate's own size.
    'scene_cut_mp4': ('scene_cut', 'mp4', 427, ['--jobs', '1'], ['h264', 'ac3'], None),
}


# How far pass 2 may miss where the encoder's length is not the file's:
# libx265 spends its rate over its frames at the rate it was told (16 s of
# frames at 30 fps in 12 s; 300 frames at 30 fps in 16 s), libx264 over the
# frames' durations (16 s of video after 1.5 s of empty chunks), so a rate
# not scaled to the real length misses by a third, or by 6 %.
# On 5 s with a scene cut, libx264's second pass at its own rate tolerance
# fell 3 % under, its size barely following its rate; at the recipe's
# (0.2), 0.84 % under.
PASS2_MISS_MAX = {'vfr_mkv_hevc': 0.1, 'avi_gaps_mkv_hevc': 0.1, 'offset_avi': 0.03,
                  'scene_cut_mp4': 0.01}


def make_quirk(work, quirk):
    """The quirk's source in work, made once."""
    if quirk in CUTS:
        base, at = CUTS[quirk]
        base = make_quirk(work, base)
        path = os.path.join(work, quirk + os.path.splitext(base)[1])
        if not os.path.exists(path):
            part = path + '.part' + os.path.splitext(path)[1]
            ffmpeg('-ss', at, '-i', base, '-c', 'copy', part)
            os.rename(part, path)
        return path
    args = QUIRKS[quirk]
    path = os.path.join(work, args[-1].format(out=quirk))
    if not os.path.exists(path):
        ffmpeg(*args[:-1], path + '.part' + os.path.splitext(path)[1])
        os.rename(path + '.part' + os.path.splitext(path)[1], path)
    return path


def packed_frames(path):
    """Whether the file's MPEG-4 Part 2 says its B-frames are packed (the
    user data "DivX503b1393p" ends in p) and holds the empty frames of their
    slots (a VOP start code and a byte or two: under 10 bytes a packet)."""
    with open(path, 'rb') as f:
        marked = re.search(rb'DivX\d+b\d+p', f.read()) is not None
    sizes = subprocess.run(['ffprobe', '-v', 'error', '-select_streams', 'v:0', '-show_entries',
                            'packet=size', '-of', 'csv=p=0', path], check=True,
                           capture_output=True, text=True).stdout.split()
    return marked and any(int(size) < 10 for size in sizes)


def video_span(path):
    """The first video stream's length as ffprobe reads its packets: from
    the first one's time to the end of the last, those an edit list leaves
    out (flagged D) left out."""
    out = subprocess.run(['ffprobe', '-v', 'error', '-select_streams', 'v:0', '-show_entries',
                          'packet=pts_time,dts_time,duration_time,flags', '-of', 'csv=p=0', path],
                         check=True, capture_output=True, text=True).stdout
    times = []
    for line in out.split():
        if 'D' in line.split(',')[3]:
            continue
        pts, dts, duration = [None if cell in ('', 'N/A') else float(cell)
                              for cell in line.split(',')[:3]]
        # AVI gives decoding times alone.
        if pts is not None or dts is not None:
            times.append((pts if pts is not None else dts, duration or 0))
    return max(t + d for t, d in times) - min(t for t, _ in times)


def audio_starts(path):
    """Each audio stream's first packet's time, as ffprobe reads the packets:
    those an edit list leaves out too, which a stream copy copies."""
    out = subprocess.run(['ffprobe', '-v', 'error', '-select_streams', 'a', '-show_entries',
                          'packet=stream_index,pts_time,dts_time', '-of', 'csv=p=0', path],
                         check=True, capture_output=True, text=True).stdout
    starts = {}
    for line in out.split():
        index, pts, dts = line.split(',')[:3]
        at = pts if pts not in ('', 'N/A') else dts
        if at not in ('', 'N/A'):
            starts[index] = min(float(at), starts.get(index, float(at)))
    return list(starts.values())


def video_start(path):
    out = subprocess.run(['ffprobe', '-v', 'error', '-select_streams', 'v:0', '-show_entries',
                          'stream=start_time', '-of', 'csv=p=0', path], check=True,
                         capture_output=True, text=True).stdout
    return float(out.strip())


def damaged_time(path):
    """When the damaged packet is shown, from the file's start, as
    H:MM:SS.mmm."""
    out = subprocess.run(['ffprobe', '-v', 'error', '-select_streams', 'v:0', '-show_entries',
                          'packet=pts_time:format=start_time', '-of', 'json', path], check=True,
                         capture_output=True, text=True).stdout
    read = json.loads(out)
    at = float(read['packets'][DAMAGED_PACKET]['pts_time']) - float(read['format']['start_time'])
    millis = round(at * 1000)
    return f'{millis // 3600000}:{millis // 60000 % 60:02d}:{millis // 1000 % 60:02d}.{millis % 1000:03d}'


def check_quirk(tool, work, tmp, case):
    quirk, ext, kb, options, codecs, words = QUIRK_ENCODES[case]
    source = make_quirk(work, quirk)
    if quirk == 'packed' and not packed_frames(source):
        return 'the source holds no packed B-frames'
    out = os.path.join(work, f'out.{ext}')
    if os.path.exists(out):
        os.remove(out)
    fit = run_fit(tool, [source, out, '--size-kb', str(kb), '--preset', 'veryfast', *options], tmp)
    table, said = fit.communicate()
    print(table, said, sep='', end='')
    if fit.returncode != 0:
        return f'exit status {fit.returncode}'
    target = kb * 1024
    seconds = video_span(source)
    tolerance = max(0.002 * target, 125 * seconds)
    size = os.path.getsize(out)
    print(f'{case}: {size} B, {size - target:+d} B against {target} B (allowed -{tolerance:.0f})')
    # Under the window only where one kbps more went over: no whole rate is closer.
    rows = passes_of(table)
    kept = [r for r in rows if r[2] == size]
    closed = kept and any(r[1] == kept[0][1] + 1 and r[2] > target for r in rows)
    if not (target - tolerance <= size <= target or (size <= target and closed)):
        return f'{size} B is not within [{target - tolerance:.0f}, {target}]'
    if abs(rows[0][2] - target) > PASS2_MISS_MAX.get(case, 1) * target:
        return f'pass 2 landed at {rows[0][2]} B, more than {PASS2_MISS_MAX[case]:.0%} off'
    if probe(out) != codecs:
        return f'the file holds {probe(out)}, not {codecs}'
    length = video_span(out)
    if ext == 'avi' and '--fps' not in options:
        # AVI has no start offset: a late video's first frames are empty
        # chunks, from the audio's first packet copied on.
        seconds += video_start(source) - min([video_start(source), *audio_starts(source)])
    if abs(length - seconds) > max(0.5, 0.02 * seconds):
        return f'its video lasts {length:.3f} s, the source\'s {seconds:.3f} s'
    if words and quirk == 'damaged':
        words = words.format(damaged=damaged_time(source))
    if words and words not in said:
        return f'no {words!r} said'
    if quirk != 'damaged' and 'could not be decoded' in said:
        return f'a frame said lost where none is: {said}'
    # The plans after pass 1 read the same streams: their warnings are said once.
    warnings = [line for line in said.splitlines() if ': warning: ' in line]
    if len(warnings) != len(set(warnings)):
        return f'a warning said twice: {said}'
    if leftovers(work, tmp):
        return f'left behind: {leftovers(work, tmp)}'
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
    if not rows or max(r[2] for r in rows if r[2] <= target) != size:
        return f'the table {rows} does not hold the file kept as its largest under the target'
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
    """PATH and the environment for tests/fit/fake_ffmpeg.sh as ffmpeg, its
    runs logged to work/ffmpeg.log."""
    bin_dir = os.path.join(work, 'bin')
    os.makedirs(bin_dir, exist_ok=True)
    fake = os.path.join(bin_dir, 'ffmpeg')
    if os.path.lexists(fake):
        os.remove(fake)
    os.symlink(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fake_ffmpeg.sh'), fake)
    log = os.path.join(work, 'ffmpeg.log')
    for old in (log, log + '.rate'):
        if os.path.exists(old):
            os.remove(old)
    return dict(env, REAL_FFMPEG=shutil.which('ffmpeg'), FIT_LOG=log,
                PATH=bin_dir + os.pathsep + os.environ['PATH'])


def encodes_run(work):
    """The encodes the fake ffmpeg was asked for (not its -version)."""
    log = os.path.join(work, 'ffmpeg.log')
    if not os.path.exists(log):
        return []
    with open(log) as f:
        return [line for line in f if line.strip() != '-version']


def check_no_fit(tool, work, tmp):
    """Every pass's file 1 % over, whatever its rate: exit 1, the nearest file
    kept aside, after the three corrective passes (each of the rates run at
    once)."""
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
    if sorted({row[0] for row in passes_of(table)}) != [2, 3, 4, 5]:
        return f'not passes 2 to 5: {passes_of(table)}'
    return None


def terminal_run(args, env, seconds):
    """A run with a terminal as its standard error: its exit status and
    what the terminal showed, read until the run ends or the deadline."""
    master, slave = pty.openpty()
    fit = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=slave)
    os.close(slave)
    shown = b''
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.1)
        try:
            chunk = os.read(master, 65536) if ready else b''
        except OSError:  # the terminal's last writer has gone
            break
        if ready and not chunk:
            break
        shown += chunk
    os.close(master)
    status, _ = wait_for(fit, max(1, deadline - time.monotonic()))
    return status, shown.decode(errors='replace')


def check_progress_line(tool, work, tmp, jobs):
    """On a terminal each pass's line names the pass of at most five, the
    target and the last pass's miss, and from pass 3 on, once pass 2 has
    been measured, the run's time left; every file is 1 % over. One pass at
    a time, and three at once."""
    clip = os.path.join(work, 'clip4.mkv')
    make_clip(clip, 4)
    env = dict(os.environ, **fake_ffmpeg(work, FIT_FILE_BYTES=str(TARGET_BYTES * 101 // 100)),
               TMPDIR=tmp)
    status, shown = terminal_run([tool, clip, os.path.join(work, 'bar.mkv'), *TARGET, '--jobs',
                                  str(jobs)], env, 120)
    lines = [line.replace('\033[K', '') for line in re.split(r'[\r\n]+', shown)]
    left = r': +\d+%, (\d+:\d\d|-:--) left'
    # With --jobs 3 the rates run beside the pass's own are named.
    kbps = r'\d+ kbps \(\d+, \d+ beside\)' if jobs == 3 else r'\d+ kbps'
    wanted = [r'pass 1 of at most 5, \d+ kbps' + left + '$',
              fr'pass 2 of at most 5, {kbps}, target 500 KB' + left + '$',
              *[fr'pass {n} of at most 5, {kbps}, target 500 KB, last \+1\.00 %' + left +
                r', run at most \d+:\d\d$' for n in (3, 4, 5)]]
    missing = [w for w in wanted if not any(re.match(w, line) for line in lines)]
    if status != 1 or missing:
        return f'exit status {status}, no line like {missing}: {lines}'
    return None


def check_old_ffmpeg(tool, work, tmp):
    fit, _ = start(tool, work, tmp, 4, 'old.mkv', ['--size-kb', '500'],
                   fake_ffmpeg(work, FIT_VERSION='4.4.2-0ubuntu0.22.04.1'))
    _, said = fit.communicate()
    if fit.returncode != 4 or '5.1 or later' not in said or '4.4.2' not in said:
        return f'exit status {fit.returncode}: {said}'
    return None


def wait_for(fit, seconds):
    """fit's exit status and what it said, killed after these seconds."""
    try:
        _, said = fit.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        fit.kill()
        _, said = fit.communicate()
        return None, said
    return fit.returncode, said


def pids_gone(pids):
    """Each process ended, within a deadline (the kernel's reaping)."""
    deadline = time.monotonic() + 30
    def running(pid):
        try:
            with open(f'/proc/{pid}/stat') as f:
                return f.read().split()[2] != 'Z'
        except OSError:
            return False
    while time.monotonic() < deadline:
        if not any(running(pid) for pid in pids):
            return True
        time.sleep(0.05)
    return False


def hung_pids(path):
    """The pids of every fake ffmpeg that hung, once one has."""
    with open(path + '.all') as f:
        return [int(pid) for pid in f.read().split()]


def wait_hung(fit, path, runs):
    """Until this many fake ffmpegs hang, or the run ends, within a
    deadline: whether they did."""
    deadline = time.monotonic() + 60
    while not (os.path.exists(path + '.all') and len(hung_pids(path)) >= 2 * runs):
        if fit.poll() is not None or time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


# (step ffmpeg hangs at, or 'source' for a SOURCE that is still being
#  written, the options): a stop at every moment of a run.
STOP_STEPS = {
    'source': ('source', []),
    'version': ('version', []),
    'audio': ('audio', ['--add-audio', 'aac:96k']),
    'pass1': ('pass1', []),
    'pass2': ('pass2', ['--jobs', '1']),
    # Three ffmpegs at once: the stop reaches each.
    'pass2_at_once': ('pass2', ['--jobs', '3']),
}


def stop_once(tool, work, tmp, case, stop):
    """A stop signal sent while the run is at its step: the run ends by it
    at once, each ffmpeg's whole group with it, and nothing it made is left."""
    step, options = STOP_STEPS[case]
    pids = os.path.join(work, 'hung')
    for old in (pids, pids + '.all'):
        if os.path.exists(old):
            os.remove(old)
    env = fake_ffmpeg(work, FIT_HANG_AT=step, FIT_HANG_PIDS=pids)
    out = os.path.join(work, 'stopped.mkv')
    if step == 'source':
        source = os.path.join(work, 'fifo.mkv')
        if not os.path.exists(source):
            os.mkfifo(source)
    else:
        source = os.path.join(work, 'clip4.mkv')
        make_clip(source, 4)
    fit = run_fit(tool, [source, out, '--size-kb', '500', *options], tmp, env)
    writer = None
    if step == 'source':
        # The open returns once ondrel-fit has opened SOURCE to read it.
        writer = open(source, 'wb')
    elif not wait_hung(fit, pids, 3 if '3' in options else 1):
        fit.kill()
        return f'{case}: ended with {fit.returncode} before ffmpeg hung: {fit.communicate()[1]}'
    fit.send_signal(stop)
    status, said = wait_for(fit, 60)
    if writer:
        writer.close()
    if status != -stop:
        return f'{case}, {signal.Signals(stop).name}: exit status {status}: {said}'
    if step != 'source' and not pids_gone(hung_pids(pids)):
        return f'{case}: ffmpeg is still there'
    if os.path.exists(out) or leftovers(work, tmp):
        return f'{case}: left behind {leftovers(work, tmp)}'
    return None


def check_stops(tool, work, tmp, case):
    for stop in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        failure = stop_once(tool, work, tmp, case, stop)
        if failure:
            return failure
    return None


def check_term_ignored(tool, work, tmp):
    """ffmpegs that ignore SIGTERM, three at once, are killed after their
    grace: the run ends."""
    pids = os.path.join(work, 'hung')
    clip = os.path.join(work, 'clip4.mkv')
    make_clip(clip, 4)
    env = fake_ffmpeg(work, FIT_HANG_AT='pass2', FIT_HANG_PIDS=pids, FIT_IGNORE_TERM='1')
    fit = run_fit(tool, [clip, os.path.join(work, 'out.mkv'), '--size-kb', '500', '--jobs', '3'],
                  tmp, env)
    wait_hung(fit, pids, 3)
    fit.send_signal(signal.SIGTERM)
    status, said = wait_for(fit, 60)
    if status != -signal.SIGTERM or not pids_gone(hung_pids(pids)) or leftovers(work, tmp):
        return f'exit status {status}, left behind {leftovers(work, tmp)}: {said}'
    return None


def check_version_hangs(tool, work, tmp):
    pids = os.path.join(work, 'hung')
    fit, _ = start(tool, work, tmp, 4, 'out.mkv', ['--size-kb', '500'],
                   fake_ffmpeg(work, FIT_HANG_AT='version', FIT_HANG_PIDS=pids))
    status, said = wait_for(fit, 60)
    if status != 4 or "'ffmpeg -version' gave no answer" not in said:
        return f'exit status {status}: {said}'
    if not pids_gone(hung_pids(pids)) or leftovers(work, tmp):
        return f'left behind {leftovers(work, tmp)}'
    return None


def expect(tool, work, tmp, args, env, status, words, name='out.mkv', seconds=4):
    """A run's exit status and the texts it says; its OUTPUT not there unless
    it fits, and nothing of it left. The failure, or None."""
    fit, out = start(tool, work, tmp, seconds, name, args, env)
    got, said = wait_for(fit, 120)
    print(said, end='')
    if got != status or any(word not in said for word in words):
        return f'exit status {got}, not {status} with {words!r}: {said}'
    if (status != 0) == os.path.exists(out) or leftovers(work, tmp):
        return f'OUTPUT there: {os.path.exists(out)}; left behind {leftovers(work, tmp)}'
    return None


TARGET = ['--size-kb', '500']
TARGET_BYTES = 500 * 1024


def check_disk_full(tool, work, tmp):
    """ffmpeg 5.1 exits 0 after a write failed: the file is no fit."""
    return expect(tool, work, tmp, TARGET, fake_ffmpeg(
        work, FIT_FILE_BYTES=str(TARGET_BYTES - 100),
        FIT_SAY='av_interleaved_write_frame(): No space left on device'), 3, ['the disk is full'])


def check_cut_file(tool, work, tmp):
    """A file cut short without a word: read back, it is not whole."""
    return expect(tool, work, tmp, TARGET, fake_ffmpeg(work, FIT_FILE_BYTES='3000'), 4,
                  ['is not whole'])


def check_crash(tool, work, tmp):
    return expect(tool, work, tmp, TARGET, fake_ffmpeg(work, FIT_CRASH_AT='pass1'), 4,
                  ['pass 1 of at most 5, ', 'ffmpeg ended by signal 11'])


def check_refused_rate(tool, work, tmp):
    """Every file 1 % over, and x264 refusing the lower rate: the nearest
    file kept, exit 1, the refused rate named."""
    nearest = os.path.join(work, 'out.over.mkv')
    if os.path.exists(nearest):
        os.remove(nearest)
    failure = expect(tool, work, tmp, TARGET, fake_ffmpeg(
        work, FIT_FILE_BYTES=str(TARGET_BYTES * 101 // 100), FIT_REFUSE_LOWER='1'), 1,
        ['kbps as too low'])
    if not failure and not os.path.exists(nearest):
        failure = 'the nearest file is not kept'
    return failure


def check_nearest_named_anew(tool, work, tmp):
    """No pass fits, and SOURCE has the nearest file's name: it stays as it
    was; the nearest gets a name that was nowhere."""
    source = os.path.join(work, 'out.over.mkv')
    make_clip(source, 4)
    with open(source, 'rb') as f:
        before = f.read()
    taken = os.path.join(work, 'out.over-2.mkv')
    with open(taken, 'wb') as f:
        f.write(b'mine')
    nearest = os.path.join(work, 'out.over-3.mkv')
    if os.path.exists(nearest):
        os.remove(nearest)
    out = os.path.join(work, 'out.mkv')
    fit = run_fit(tool, [source, out, *TARGET],
                  tmp, fake_ffmpeg(work, FIT_FILE_BYTES=str(TARGET_BYTES * 101 // 100)))
    status, said = wait_for(fit, 120)
    with open(source, 'rb') as f:
        after = f.read()
    with open(taken, 'rb') as f:
        mine = f.read()
    if status != 1 or after != before or mine != b'mine' or not os.path.exists(nearest):
        return f'exit status {status}, SOURCE kept: {after == before}, ' \
               f'the other file kept: {mine == b"mine"}: {said}'
    return None


def check_stale_part(tool, work, tmp):
    """The .part files of an interrupted run (one rate's, and one of those
    run beside it): named without -y, before any encode; removed with it."""
    parts = [os.path.join(work, name) for name in ('out.mkv.pass3.part', 'out.mkv.pass4-2.part')]
    for part in parts:
        with open(part, 'wb') as f:
            f.write(b'old')
    env = fake_ffmpeg(work, FIT_FILE_BYTES=str(TARGET_BYTES - 100))
    fit, _ = start(tool, work, tmp, 4, 'out.mkv', TARGET, env)
    status, said = wait_for(fit, 120)
    if status != 2 or 'interrupted run: delete it or give -y' not in said or encodes_run(work):
        return f'without -y: exit status {status}, encodes {encodes_run(work)}: {said}'
    fit, out = start(tool, work, tmp, 4, 'out.mkv', [*TARGET, '-y'], env)
    status, said = wait_for(fit, 120)
    left = [part for part in parts if os.path.exists(part)]
    if status != 0 or left:
        return f'with -y: exit status {status}, left: {left}: {said}'
    return None


def mount_tmpfs(path, options):
    """A tmpfs at path, where this machine lets the tests mount one."""
    os.makedirs(path, exist_ok=True)
    subprocess.run(['umount', path], capture_output=True)
    return subprocess.run(['mount', '-t', 'tmpfs', '-o', options, 'tmpfs', path],
                          capture_output=True).returncode == 0


def check_folders(tool, work, tmp):
    """Each found before any encode: exit 3 and no ffmpeg asked to encode."""
    clip = os.path.join(work, 'clip4.mkv')
    make_clip(clip, 4)
    folder = os.path.join(work, 'folder.mkv')
    os.makedirs(folder, exist_ok=True)
    readonly = os.path.join(work, 'readonly')
    small = os.path.join(work, 'small')
    cases = [
        ('a missing folder', os.path.join(work, 'missing', 'out.mkv'), [], {},
         "OUTPUT's folder"),
        ('OUTPUT a folder', folder, ['-y'], {}, 'is a folder'),
        ('TMPDIR missing', os.path.join(work, 'out.mkv'), [], {'TMPDIR': os.path.join(work, 'none')},
         'TMPDIR'),
    ]
    if mount_tmpfs(readonly, 'ro,size=1m'):
        cases.append(('a read-only folder', os.path.join(readonly, 'out.mkv'), [], {},
                      "OUTPUT's folder"))
    else:
        print('not checked: a read-only folder (no tmpfs can be mounted here)')
    if mount_tmpfs(small, 'size=512k'):
        cases.append(('a folder without room', os.path.join(small, 'out.mkv'), [], {},
                      'MB free; the run needs'))
    else:
        print('not checked: a folder without room (no tmpfs can be mounted here)')
    try:
        for what, out, options, extra, words in cases:
            env_all = {**os.environ, **fake_ffmpeg(work), 'TMPDIR': tmp, **extra}
            fit = subprocess.Popen([tool, clip, out, *TARGET, *options], env=env_all,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            status, said = wait_for(fit, 60)
            if status != 3 or words not in said or encodes_run(work):
                return f'{what}: exit status {status}, encodes {encodes_run(work)}: {said}'
    finally:
        for mounted in (readonly, small):
            subprocess.run(['umount', mounted], capture_output=True)
    return None


def check_tmpdir_quoted(tool, work, tmp):
    """A TMPDIR with ':' and an apostrophe: libx265's statistics go into it,
    not into a file named after the part before the colon."""
    odd = os.path.join(tmp, "a:b'c")
    os.makedirs(odd)
    before = os.path.join(tmp, 'a')
    with open(before, 'wb') as f:
        f.write(b'mine')
    clip = os.path.join(work, 'clip4.mkv')
    make_clip(clip, 4)
    out = os.path.join(work, 'out.mkv')
    if os.path.exists(out):
        os.remove(out)
    fit = run_fit(tool, [clip, out, '--size-kb', '400', '--vcodec', 'hevc', '--preset', 'ultrafast'],
                  odd)
    status, said = wait_for(fit, 120)
    with open(before, 'rb') as f:
        kept = f.read()
    if status != 0 or kept != b'mine' or os.listdir(odd):
        return f'exit status {status}, the file kept: {kept == b"mine"}, ' \
               f'left {os.listdir(odd)}: {said}'
    return None


def check_long_line(tool, work, tmp):
    """A line longer than its buffer is an error, never cut."""
    return expect(tool, work, tmp, [*TARGET, '--dry-run', '--vf', 'null,' * 2000 + 'null'], None, 2,
                  ['longer than'])


def check_stdout_closed(tool, work, tmp):
    """Standard output closed: the table is lost, not OUTPUT."""
    clip = os.path.join(work, 'clip4.mkv')
    make_clip(clip, 4)
    out = os.path.join(work, 'out.mkv')
    if os.path.exists(out):
        os.remove(out)
    env = dict(os.environ, **fake_ffmpeg(work, FIT_FILE_BYTES=str(TARGET_BYTES - 100)), TMPDIR=tmp)
    read, write = os.pipe()
    os.close(read)
    fit = subprocess.Popen([tool, clip, out, *TARGET], env=env, stdout=write,
                           stderr=subprocess.PIPE, text=True)
    os.close(write)
    status, said = wait_for(fit, 120)
    if status != 0 or not os.path.exists(out) or leftovers(work, tmp):
        return f'exit status {status}, OUTPUT there: {os.path.exists(out)}: {said}'
    return None


def wide_clip(work):
    """4 s of 1280x720 at 25 fps, no audio."""
    path = os.path.join(work, 'wide.mkv')
    if not os.path.exists(path):
        ffmpeg('-f', 'lavfi', '-i', 'testsrc2=s=1280x720:r=25:d=4', '-c:v', 'libx264',
               '-preset', 'ultrafast', path + '.part.mkv')
        os.rename(path + '.part.mkv', path)
    return path


def check_scale_auto(tool, work, tmp):
    """290 KB over 4 s leave about 590 kbps: 0.05 bits per pixel need
    0.05 * 960 * 540 * 25 = 648 kbps at 540 lines, 0.05 * 854 * 480 * 25 =
    512 at 480: --scale auto picks 854x480, first in every pass's filters;
    without it, a warning names that size."""
    source = wide_clip(work)
    out = os.path.join(work, 'out.mkv')
    fit = run_fit(tool, [source, out, '--size-kb', '290', '--dry-run', '--scale', 'auto',
                         '--vf', 'hflip'], tmp)
    lines, said = fit.communicate()
    passes = [line for line in lines.splitlines() if line.startswith('ffmpeg ')]
    if fit.returncode != 0 or '--scale auto: 854x480' not in said or len(passes) != 2 or \
            not all('-vf scale=854:480,hflip ' in line for line in passes):
        return f'exit status {fit.returncode}: {lines}{said}'
    fit = run_fit(tool, [source, out, '--size-kb', '290', '--dry-run'], tmp)
    lines, said = fit.communicate()
    if fit.returncode != 0 or 'under --min-bpp 0.05; --scale auto would pick 854x480' not in said \
            or 'scale=' in lines:
        return f'without --scale: exit status {fit.returncode}: {lines}{said}'
    return None


def check_impossible_target(tool, work, tmp):
    """60 KB over 4 s at 25 fps: 0.05 bits per pixel at 426x240 need
    0.05 * 426 * 240 * 25 * 4 / 8 = 63,900 bytes and the overhead: refused
    before any encode, the least target named."""
    source = wide_clip(work)
    fit = run_fit(tool, [source, os.path.join(work, 'out.mkv'), '--size-kb', '60'], tmp,
                  fake_ffmpeg(work))
    status, said = wait_for(fit, 60)
    if status != 2 or 'even at 426x240: at least 64 KB' not in said or encodes_run(work):
        return f'exit status {status}, encodes {encodes_run(work)}: {said}'
    fit = run_fit(tool, [source, os.path.join(work, 'out.mkv'), '--size-kb', '60', '--dry-run',
                         '--min-bpp', '0'], tmp)
    status, said = wait_for(fit, 60)
    if status != 0:
        return f'--min-bpp 0: exit status {status}: {said}'
    return None


def check_typed_texts(tool, work, tmp):
    """The target sizes and rates ondrel-cli refuses, refused before any
    encode with its reason word for word."""
    cli = os.path.join(os.path.dirname(tool), 'ondrel-cli')
    for option, text in (('--size', '10mb'), ('--size', '4,7 GB'), ('--size', '10000000B'), ('--size', '1 DVD'),
                         ('--size-kb', '700MB'), ('--fps', '25x')):
        said = subprocess.run([cli, option, text], capture_output=True, text=True).stderr
        fit, _ = start(tool, work, tmp, 1, 'typed.mkv', [option, text], fake_ffmpeg(work))
        fit_said = fit.communicate()[1]
        if fit.returncode != 2 or fit_said != said.replace('ondrel-cli: ', 'ondrel-fit: ', 1) or encodes_run(work):
            return f'{option} {text!r}: exit status {fit.returncode}: {fit_said!r}, ondrel-cli {said!r}'
    return None


# Targets refused before any encode, each naming the least that would work:
# (the source: 'clip', 4 s at 480x270 with 96 KB of AC3, 'wide', 4 s at
# 1280x720 alone, or a quirk's; OUTPUT's extension; the target in KB;
# options; what is said, its least targets as groups: each at its options
# works, one KB less does not).
LEAST = r'at least (\d+) KB'
IMPOSSIBLE = {
    # Under the audio's own bytes.
    'below_audio': ('clip', 'mkv', 80, ['--min-bpp', '0'],
                    r'80 KB cannot hold 0:04\.0 of video at 1 kbps: ' + LEAST + '$', [[]]),
    'below_audio_at_bpp': ('clip', 'mkv', 80, [],
                           r'80 KB cannot hold 0:04\.0 of video at 0\.05 bits per pixel even at '
                           r'426x240: ' + LEAST + r', \S+ \S+ at 480x270; or --min-bpp 0 and ' +
                           LEAST + '$', [[], ['--min-bpp', '0']]),
    # Under what the overhead needs, no audio there.
    'below_overhead': ('wide', 'mkv', 1, ['--min-bpp', '0'],
                       r'1 KB cannot hold 0:04\.0 of video at 1 kbps: ' + LEAST + '$', [[]]),
    # 20 s at 320x180 alone: Matroska's overhead at 181 KB is more than at
    # 1 KB, so the least there is planned at it.
    'below_overhead_at_bpp': ('long', 'mkv', 1, [],
                              r'1 KB cannot hold 0:20\.0 of video at 0\.05 bits per pixel even at '
                              r'320x180: ' + LEAST + '; or --min-bpp 0 and ' + LEAST + '$',
                              [[], ['--min-bpp', '0']]),
    # A single frame into AVI, whose headers alone are near 6 KB: its length
    # to the thousandth; through libx265 --min-bpp 0 needs as much, said once.
    'one_frame_avi': ('one_frame', 'avi', 6, [],
                      r'6 KB cannot hold 0:00\.040 of video at 0\.05 bits per pixel even at '
                      r'320x180: ' + LEAST + '; or --min-bpp 0$', [[]]),
    'one_frame_avi_hevc': ('one_frame', 'avi', 6, ['--vcodec', 'hevc'],
                           r'6 KB cannot hold 0:00\.040 of video at 0\.035 bits per pixel even at '
                           r'320x180: ' + LEAST + '$', [[]]),
    # 59.98 s said as 1:00.0, not 0:60.0.
    'minute_less': ('minute_less', 'mkv', 1, ['--min-bpp', '0'],
                    r'1 KB cannot hold 1:00\.0 of video at 1 kbps: ' + LEAST + '$', [[]]),
}


def refused_before_pass1(tool, work, tmp, source, args, ext='mkv'):
    """A run refused: its exit status, what it said, and the encodes it ran."""
    fit = run_fit(tool, [source, os.path.join(work, f'out.{ext}'), *args], tmp, fake_ffmpeg(work))
    status, said = wait_for(fit, 60)
    return status, said, encodes_run(work)


def check_impossible(tool, work, tmp, case):
    maker, ext, kb, options, words, least_options = IMPOSSIBLE[case]
    if maker == 'clip':
        source = os.path.join(work, 'clip4.mkv')
        make_clip(source, 4)
    elif maker == 'wide':
        source = wide_clip(work)
    else:
        source = make_quirk(work, maker)
    status, said, encodes = refused_before_pass1(tool, work, tmp, source,
                                                 ['--size-kb', str(kb), *options], ext)
    print(said, end='')
    found = re.search(words, said.strip().splitlines()[-1] if said.strip() else '')
    if status != 2 or not found or encodes or 'audio' in said:
        return f'exit status {status}, encodes {encodes}: {said}'
    # The least named is the least: at it the plan holds, a KB under it not,
    # with the words of the case where the room is under 1 kbps.
    for least, extra in zip(found.groups(), least_options):
        for target, wanted in ((int(least), 0), (int(least) - 1, 2)):
            status, said, _ = refused_before_pass1(
                tool, work, tmp, source, ['--size-kb', str(target), *options, *extra, '--dry-run'],
                ext)
            if status != wanted or (wanted and LEAST.split(' ')[0] not in said):
                return f'{target} KB with {extra}: exit status {status}, not {wanted}: {said}'
    return None


def check_vfr_avi_refused(tool, work, tmp):
    """Frames of one time have no slots of their own at any rate of AVI:
    refused before pass 1, naming --fps."""
    source = make_quirk(work, 'vfr')
    fit = run_fit(tool, [source, os.path.join(work, 'out.avi'), '--size-kb', '1200'], tmp,
                  fake_ffmpeg(work))
    status, said = wait_for(fit, 60)
    if status != 2 or '--fps 30 makes the rate constant' not in said or encodes_run(work):
        return f'exit status {status}, encodes {encodes_run(work)}: {said}'
    return None


CHECKS = {'no_fit': check_no_fit,
          'progress_line': lambda tool, work, tmp: check_progress_line(tool, work, tmp, 1),
          'progress_line_at_once': lambda tool, work, tmp: check_progress_line(tool, work, tmp, 3),
          'scale_auto': check_scale_auto,
          'impossible_target': check_impossible_target, 'old_ffmpeg': check_old_ffmpeg, 'interrupted': check_interrupt,
          'failing_ffmpeg': check_failing_ffmpeg, 'existing_output': check_existing_output,
          'term_ignored': check_term_ignored, 'version_hangs': check_version_hangs,
          'disk_full': check_disk_full, 'cut_file': check_cut_file, 'crash': check_crash,
          'refused_rate': check_refused_rate, 'nearest_named_anew': check_nearest_named_anew,
          'stale_part': check_stale_part, 'folders': check_folders,
          'tmpdir_quoted': check_tmpdir_quoted, 'long_line': check_long_line,
          'stdout_closed': check_stdout_closed, 'vfr_avi_refused': check_vfr_avi_refused,
          'typed_texts': check_typed_texts}
for case in IMPOSSIBLE:
    CHECKS[f'impossible_{case}'] = lambda tool, work, tmp, case=case: check_impossible(tool, work, tmp, case)
for step in STOP_STEPS:
    CHECKS[f'stop_at_{step}'] = lambda tool, work, tmp, step=step: check_stops(tool, work, tmp, step)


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
    # A hung ffmpeg's pids from a run before would be taken for this one's.
    for part in glob.glob(os.path.join(work, '*.part')) + glob.glob(os.path.join(work, 'hung*')):
        os.remove(part)
    if case in ENCODES:
        failure = check_encode(tool, work, tmp, case)
    elif case in QUIRK_ENCODES:
        failure = check_quirk(tool, work, tmp, case)
    else:
        failure = CHECKS[case](tool, work, tmp)
    if failure:
        print(f'FAIL {case}: {failure}')
        return 1
    print(f'ok {case}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
