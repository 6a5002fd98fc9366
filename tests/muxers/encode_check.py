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
            size = os.path.getsize(out)
            video_bytes = payload(out, 'v')
            real_kbps = video_bytes / (SECONDS * 125)
            predicted = float(cli(tool, *length[:4], *model, '--bitrate', repr(real_kbps))) * 1024
            target = TARGET_KB * 1024
            miss = predicted - size
            allowed = max(4096, 0.0002 * size)
            off_target = (size - target) / target
            encoder = (video_bytes - kbps * SECONDS * 125) / (kbps * SECONDS * 125)
            bad = abs(miss) > allowed or abs(off_target) > 0.005
            failed |= bad
            print(f'{label:11} {audio_label:9} {rate:9.3f} {target:10} {size:10} '
                  f'{100 * off_target:8.3f}% {100 * encoder:7.3f}% {predicted:12.0f} '
                  f'{miss:7.0f} {allowed:7.0f}{"  MISS" if bad else ""}')
            os.remove(out)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
