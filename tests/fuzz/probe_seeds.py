#!/usr/bin/env python3
"""The source reader's fuzz seeds: short files of each container that ffmpeg
makes (video with audio, under 32 KiB each), a cut of each, an
AVI of AC3 chunks of several frames and Matroska blocks of extreme
timestamps, and files of attachments.

usage: probe_seeds.py OUT_DIR"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'muxers'))
import hostile_sources  # noqa: E402

INPUTS = ['-f', 'lavfi', '-i', 'testsrc=size=32x24:rate=25', '-f', 'lavfi', '-i',
          'anoisesrc=a=0.05:seed=1:r=8000', '-t', '0.4']
FILES = [
    ('a.mkv', ['-c:v', 'libx264', '-bf', '2', '-c:a', 'ac3', '-b:a', '64k']),
    ('a.webm', ['-c:v', 'libvpx', '-c:a', 'libopus', '-ar', '48000', '-b:a', '16k']),
    ('a.mp4', ['-c:v', 'libx264', '-c:a', 'aac', '-b:a', '16k', '-movflags', '+faststart']),
    ('frag.mp4', ['-c:v', 'libx264', '-c:a', 'aac', '-b:a', '16k', '-movflags', 'frag_keyframe+empty_moov']),
    ('a.avi', ['-c:v', 'mpeg4', '-c:a', 'mp3', '-b:a', '32k']),
    ('a.ts', ['-c:v', 'mpeg2video', '-c:a', 'mp2', '-b:a', '32k']),
    ('aac.ts', ['-c:v', 'mpeg2video', '-c:a', 'aac', '-b:a', '16k']),
    ('a.flv', ['-c:v', 'flv', '-c:a', 'mp3', '-b:a', '32k', '-ar', '11025']),
    ('a.ogg', ['-vn', '-c:a', 'flac']),
]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, options in FILES:
        path = os.path.join(out, name)
        subprocess.run(['ffmpeg', '-nostdin', '-v', 'error', '-y', *INPUTS, *options, path],
                       check=True)
        data = open(path, 'rb').read()
        open(os.path.join(out, 'cut_' + name), 'wb').write(data[:len(data) // 2])
    # Attachments: a file of Matroska's, and a cover picture of MP4's.
    font = os.path.join(out, 'font.ttf')
    open(font, 'wb').write(bytes(range(256)) * 4)
    subprocess.run(['ffmpeg', '-nostdin', '-v', 'error', '-y', *INPUTS, '-c:v', 'libx264', '-c:a', 'ac3',
                    '-attach', font, '-metadata:s:t', 'mimetype=font/ttf', os.path.join(out, 'font.mkv')],
                   check=True)
    subprocess.run(['ffmpeg', '-nostdin', '-v', 'error', '-y', '-f', 'lavfi', '-i',
                    'testsrc=size=32x24:d=0.04', *INPUTS[4:], '-map', '1', '-map', '0', '-c:a', 'aac', '-c:v', 'mjpeg',
                    '-disposition:v', 'attached_pic', os.path.join(out, 'cover.m4a')], check=True)
    os.remove(font)
    hostile_sources.extreme_mkv(os.path.join(out, 'extreme.mkv'))
    subprocess.run(['ffmpeg', '-nostdin', '-v', 'error', '-y', *INPUTS[4:], '-ar', '48000',
                    '-c:a', 'ac3', '-b:a', '64k', os.path.join(out, 'ac3.avi')], check=True)
    hdrl, movi = hostile_sources.avi_parts(open(os.path.join(out, 'ac3.avi'), 'rb').read())
    hostile_sources.write_avi(os.path.join(out, 'ac3_chunks.avi'), hdrl,
                              [(movi[0][0], b''.join(p for _, p in movi[k:k + 3]))
                               for k in range(0, len(movi), 3)])
    return 0


if __name__ == '__main__':
    sys.exit(main())
