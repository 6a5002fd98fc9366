#!/usr/bin/env python3
"""The end-to-end check behind scripts/encode-check.

usage: encode_check.py ONDREL_CLI WORK_DIR"""
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sources  # noqa: E402

SECONDS = 60
FPS = '25'
TARGET_KB = 10240
AC3_KBPS = 192
# (label, --container, --muxer)
MUXERS = [('ffmpeg avi', 'avi', 'ffmpeg'), ('ffmpeg mkv', 'mkv', 'ffmpeg'),
          ('mkvmerge', 'mkv', 'mkvmerge'), ('ffmpeg mp4', 'mp4', 'ffmpeg')]
PICTURES = f'testsrc2=s=480x270:r={FPS},noise=alls=20:allf=t'
SOUND = 'anoisesrc=r=48000:a=0.1,aformat=channel_layouts=stereo'


def cli(tool, *args):
    done = subprocess.run([tool, *args], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f'ondrel-cli {" ".join(args)}: {done.stderr.strip()}')
    return done.stdout.strip()


def payload(path, stream):
    out = subprocess.run(['ffprobe', '-v', 'error', '-select_streams', stream, '-show_entries',
                          'packet=size', '-of', 'csv=p=0', path],
                         check=True, capture_output=True, text=True).stdout
    return sum(int(x) for x in out.split() if x)


def report(tool, plan, out, label, audio_label, rate, kbps):
    """Prints how the file at out lands on its target and on the prediction
    for its real video rate; true when either is off."""
    size = os.path.getsize(out)
    video_bytes = payload(out, 'v')
    real_kbps = video_bytes / (SECONDS * 125)
    predicted = float(cli(tool, *plan, '--bitrate', repr(real_kbps))) * 1024
    target = TARGET_KB * 1024
    miss = predicted - size
    allowed = max(4096, 0.0002 * size)
    off_target = (size - target) / target
    encoder = (video_bytes - kbps * SECONDS * 125) / (kbps * SECONDS * 125)
    bad = abs(miss) > allowed or abs(off_target) > 0.005
    print(f'{label:11} {audio_label:9} {rate:9.3f} {target:10} {size:10} '
          f'{100 * off_target:8.3f}% {100 * encoder:7.3f}% {predicted:12.0f} '
          f'{miss:7.0f} {allowed:7.0f}{"  MISS" if bad else ""}')
    return bad


SUBTITLES = ''.join(f'{n + 1}\n00:00:{2 * n:02},000 --> 00:00:{2 * n + 1:02},500\nLine {n + 1}\n\n'
                    for n in range(25))
# The kept tracks: (label, --container, --muxer, the muxer's options for them)
KEPT = [('ffmpeg mkv', 'mkv', 'ffmpeg', ['-map', '1:a', '-map', '1:s']),
        ('mkvmerge', 'mkv', 'mkvmerge', ['-D']),
        ('ffmpeg mp4', 'mp4', 'ffmpeg', ['-map', '1:a', '-map', '1:s', '-c:s', 'mov_text'])]


def kept_tracks(tool, work):
    """A source with an AC3 and an AAC track and SRT subtitles, re-encoded
    two-pass with its tracks kept: the plan through --source, --keep and the
    first pass's log, so MP4's B-frames are counted from the log, not
    estimated. True when a file is off."""
    srt = os.path.join(work, 'kept.srt')
    with open(srt, 'w') as f:
        f.write(SUBTITLES)
    source = os.path.join(work, 'kept_source.mkv')
    sources.ffmpeg('-f', 'lavfi', '-i', PICTURES, '-f', 'lavfi', '-i', SOUND, '-i', srt,
                   '-t', str(SECONDS), '-map', '0:v', '-map', '1:a', '-map', '1:a', '-map', '2:s',
                   '-c:v', 'libx264', '-preset', 'ultrafast', '-crf', '18', '-c:a:0', 'ac3',
                   '-b:a:0', f'{AC3_KBPS}k', '-c:a:1', 'aac', '-b:a:1', '128k', '-c:s', 'srt',
                   source)
    log = os.path.join(work, 'kept_x264')
    # Passthrough: MP4's constant rate would repeat frames that the first
    # pass (to no file) never saw.
    first = ['-i', source, '-map', '0:v', '-fps_mode', 'passthrough', '-c:v', 'libx264',
             '-preset', 'veryfast', '-passlogfile', log, '-threads', '4']
    # The first pass's rate only shapes its statistics; its frame types are what the second keeps.
    sources.ffmpeg(*first, '-b:v', '1000k', '-pass', '1', '-f', 'null', '-')
    failed = False
    for label, container, muxer, tracks in KEPT:
        plan = ['--source', source, '--keep', 'a,s', '--first-pass', log + '-0.log',
                '--container', container, '--muxer', muxer]
        rate = float(cli(tool, *plan, '--size-kb', str(TARGET_KB)))
        kbps = math.floor(rate)
        video = os.path.join(work, f'kept_video_{kbps}.mp4')
        if not os.path.exists(video):
            sources.ffmpeg(*first, '-b:v', f'{kbps}k', '-pass', '2', video + '.mp4')
            os.rename(video + '.mp4', video)
        out = os.path.join(work, f'kept_out.{container}')
        if muxer == 'mkvmerge':
            sources.run(['mkvmerge', '-q', '-o', out, video, *tracks, source])
        else:
            sources.ffmpeg('-i', video, '-i', source, '-c', 'copy', '-map', '0:v', *tracks, out)
        failed |= report(tool, plan, out, label, 'kept+log', rate, kbps)
        os.remove(out)
    return failed


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tool, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    ac3 = os.path.join(work, 'audio.ac3')
    aac = os.path.join(work, 'audio.aac')
    sources.ffmpeg('-f', 'lavfi', '-i', SOUND, '-t', str(SECONDS), '-c:a', 'ac3',
                   '-b:a', f'{AC3_KBPS}k', ac3)
    sources.ffmpeg('-f', 'lavfi', '-i', SOUND, '-t', str(SECONDS), '-c:a', 'aac', '-b:a', '128k',
                   aac)
    variants = [('AC3 192k', ['--a-kbps', str(AC3_KBPS)], ac3),
                ('AAC file', ['--a-file', aac], aac)]
    length = ['--duration', str(SECONDS), '--fps', FPS, '--size-kb', str(TARGET_KB)]
    print(f"{'muxer':11} {'audio':9} {'kbps':>9} {'target B':>10} {'file B':>10} "
          f"{'vs target':>9} {'encoder':>8} {'predicted B':>12} {'miss B':>7} {'allowed':>7}")
    failed = False
    for label, container, muxer in MUXERS:
        for audio_label, audio_args, audio_file in variants:
            model = ['--container', container, '--muxer', muxer, *audio_args]
            rate = float(cli(tool, *length, *model))
            kbps = math.floor(rate)  # what libx264 receives
            video = os.path.join(work, f'video_{kbps}.mp4')
            if not os.path.exists(video):
                log = os.path.join(work, 'x264')
                for p in (1, 2):
                    sources.ffmpeg('-f', 'lavfi', '-i', PICTURES, '-t', str(SECONDS),
                                   '-c:v', 'libx264', '-preset', 'veryfast', '-b:v', f'{kbps}k',
                                   '-pass', str(p), '-passlogfile', log, '-threads', '4',
                                   *(['-f', 'null', '-'] if p == 1 else [video + '.mp4']))
                os.rename(video + '.mp4', video)
            out = os.path.join(work, f'out.{container}')
            if muxer == 'mkvmerge':
                sources.run(['mkvmerge', '-q', '-o', out, video, audio_file])
            else:
                extra = ['-r:v', FPS] if container == 'avi' else []
                sources.ffmpeg('-i', video, '-i', audio_file, '-map', '0:v', '-map', '1:a',
                               '-c', 'copy', *extra, out)
            failed |= report(tool, [*length[:4], *model], out, label, audio_label, rate, kbps)
            os.remove(out)
    failed |= kept_tracks(tool, work)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
