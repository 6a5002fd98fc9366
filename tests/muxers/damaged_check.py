#!/usr/bin/env python3
"""The frame reader against ffmpeg on damaged files: short streams that ffmpeg
encodes, damaged here (junk between frames, a zeroed sync byte, the last frame
cut off, junk before the first frame and after the last), FLAC written to a
pipe and by stream copy of a loop, Ogg Opus with a page that fails its CRC,
with packets of no bytes, and with two streams whose serials are at or above
2^31. Each file's frames and payload as the reader counts them must be what
ffmpeg's stream copy stores in avi, mkv and mp4 (ffprobe's packets of the
copy). With LIBRARY_PROBE, FFmpeg's libraries (as --a-file reads other
files) must count the same packets and bytes in each.

usage: damaged_check.py STREAM_PROBE WORK_DIR [LIBRARY_PROBE]
       damaged_check.py --seeds WORK_DIR SEED_DIR
--seeds writes the first 16 KiB of each stream (past FLAC's 8 KiB of
padding) as fuzz seeds, one directory per format, and the whole streams into
SEED_DIR/files, and checks nothing."""
import concurrent.futures
import json
import os
import random
import struct
import subprocess
import sys

FORMATS = {'mp3-cbr': 0, 'mp3-vbr': 1, 'ac3': 2, 'aac': 3, 'eac3': 4, 'opus': 5, 'flac': 6}
# (file, format, encoder options): one second of noise each.
SOURCES = [
    ('a.ac3', 'ac3', ['-ar', '48000', '-c:a', 'ac3', '-b:a', '192k']),
    ('a.eac3', 'eac3', ['-ar', '48000', '-c:a', 'eac3', '-b:a', '256k']),
    ('a.aac', 'aac', ['-ar', '48000', '-c:a', 'aac', '-b:a', '128k', '-f', 'adts']),
    ('a.mp3', 'mp3-cbr', ['-ar', '44100', '-c:a', 'libmp3lame', '-b:a', '128k']),
    ('a.flac', 'flac', ['-ar', '44100', '-c:a', 'flac', '-frame_size', '1152']),
    ('a.opus', 'opus', ['-ar', '48000', '-c:a', 'libopus', '-b:a', '64k']),
]


def ffmpeg(*args, **kw):
    subprocess.run(['ffmpeg', '-nostdin', '-v', 'error', '-y', *args], check=True,
                   stdin=subprocess.DEVNULL, **kw)


def packets(path):
    out = subprocess.run(['ffprobe', '-v', 'error', '-select_streams', 'a:0', '-show_entries',
                          'packet=size,pos', '-of', 'json', path],
                         check=True, capture_output=True, text=True).stdout
    return [(int(p['size']), int(p.get('pos', -1))) for p in json.loads(out).get('packets', [])]


def copy_count(path, muxer):
    """ffmpeg's stream copy into the container: packets and bytes, or None
    when it takes no such stream."""
    out = f'{path}.copy.{muxer}'
    r = subprocess.run(['ffmpeg', '-nostdin', '-v', 'error', '-y', '-i', path, '-map', '0:a:0',
                        '-c', 'copy', '-f', {'mkv': 'matroska'}.get(muxer, muxer), out],
                       capture_output=True, stdin=subprocess.DEVNULL)
    p = packets(out) if r.returncode == 0 else None
    if os.path.exists(out):
        os.remove(out)
    return None if p is None else (len(p), sum(s for s, _ in p))


def ogg_crc(page):
    crc = 0
    for b in page:
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if crc & 0x80000000 else (crc << 1) & 0xFFFFFFFF
    return crc


def ogg_pages(data):
    at, pages = 0, []
    while at < len(data):
        segments = data[at + 26]
        length = 27 + segments + sum(data[at + 27:at + 27 + segments])
        pages.append(bytearray(data[at:at + length]))
        at += length
    return pages


def with_crc(page):
    page[22:26] = b'\0\0\0\0'
    page[22:26] = struct.pack('<I', ogg_crc(bytes(page)))
    return bytes(page)


def damaged(name, data, starts):
    """Damaged copies of a stream of frames starting at `starts`."""
    random.seed(1)
    junk = bytes(random.randrange(256) for _ in range(100))
    k = min(10, len(starts) - 2)
    base, ext = os.path.splitext(name)
    return {
        f'{base}_junk{ext}': data[:starts[k]] + junk + data[starts[k]:],
        f'{base}_sync{ext}': data[:starts[k]] + b'\0' + data[starts[k] + 1:],
        f'{base}_cut{ext}': data[:starts[-1] + 20],
        f'{base}_cut2{ext}': data[:starts[-1] + 2],
        f'{base}_lead{ext}': data[:starts[0]] + junk + data[starts[0]:],
        f'{base}_tail{ext}': data + junk,
    }


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    probe, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    files = {}  # name: format
    # A fixed seed: the same noise, and so the same frames and damage, on every run.
    noise = ['-f', 'lavfi', '-i', 'anoisesrc=a=0.05:seed=1,aformat=channel_layouts=stereo',
             '-t', '1']
    for name, fmt, options in SOURCES:
        path = os.path.join(work, name)
        if not os.path.exists(path):
            ffmpeg(*noise, *options, path)
        files[name] = fmt
    if probe == '--seeds':
        seeds = sys.argv[3]
        os.makedirs(os.path.join(seeds, 'files'), exist_ok=True)
        for name, fmt, _ in SOURCES:
            data = open(os.path.join(work, name), 'rb').read()
            os.makedirs(os.path.join(seeds, fmt), exist_ok=True)
            open(os.path.join(seeds, fmt, name), 'wb').write(data[:16384])
            open(os.path.join(seeds, 'files', name), 'wb').write(data)
        return 0
    for name, fmt, options in SOURCES:
        data = open(os.path.join(work, name), 'rb').read()
        if fmt == 'opus':
            continue
        starts = [pos for _, pos in packets(os.path.join(work, name))]
        for damaged_name, bytes_ in damaged(name, data, starts).items():
            open(os.path.join(work, damaged_name), 'wb').write(bytes_)
            files[damaged_name] = fmt
    # FLAC to a pipe: STREAMINFO holds no count of samples; a stream copy of a
    # loop keeps the first file's.
    with open(os.path.join(work, 'pipe.flac'), 'wb') as out:
        ffmpeg(*noise, '-ar', '44100', '-c:a', 'flac', '-f', 'flac', 'pipe:1', stdout=out)
    ffmpeg('-stream_loop', '3', '-i', os.path.join(work, 'a.flac'), '-c', 'copy',
           os.path.join(work, 'loop.flac'))
    files.update({'pipe.flac': 'flac', 'loop.flac': 'flac'})
    # Ogg: a page that fails its CRC, a last page of empty packets (ffmpeg's
    # Opus demuxer fails on one between pages of audio, where its durations
    # would have to add up).
    pages = ogg_pages(open(os.path.join(work, 'a.opus'), 'rb').read())
    bad = [bytearray(p) for p in pages]
    bad[2][40] ^= 0xFF
    open(os.path.join(work, 'crc.opus'), 'wb').write(b''.join(bytes(p) for p in bad))
    empty = bytearray(pages[-1][:27]) + bytes(5)
    empty[26] = 5
    open(os.path.join(work, 'empty.opus'), 'wb').write(
        b''.join(bytes(p) for p in pages) + with_crc(empty))
    files.update({'crc.opus': 'opus', 'empty.opus': 'opus'})
    # Two streams, their serials moved to 2^31 and above.
    two = os.path.join(work, 'two.opus')
    ffmpeg('-i', os.path.join(work, 'a.opus'), '-i', os.path.join(work, 'a.opus'), '-map', '0',
           '-map', '1', '-c', 'copy', two + '.ogg')
    high = []
    for page in ogg_pages(open(two + '.ogg', 'rb').read()):
        serial = struct.unpack('<I', page[14:18])[0]
        page[14:18] = struct.pack('<I', serial | 0x80000000)
        high.append(with_crc(page))
    open(two, 'wb').write(b''.join(high))
    os.remove(two + '.ogg')

    out = subprocess.run([probe, *[os.path.join(work, f) for f in files]], check=True,
                         capture_output=True, text=True).stdout.splitlines()
    # ffmpeg's copies of every file into every container, made at once.
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        copies = {(os.path.join(work, f), muxer):
                  pool.submit(copy_count, os.path.join(work, f), muxer)
                  for f in files for muxer in ['avi', 'mkv', 'mp4']}
    library = {}  # name: packets, bytes
    if len(sys.argv) > 3:
        for line in subprocess.run([sys.argv[3], *[os.path.join(work, f) for f in files]], check=True,
                                   capture_output=True, text=True).stdout.splitlines():
            words = line.split()
            library[os.path.basename(words[0])] = words[1:]
    failed = False
    for line in out:
        words = line.split()
        name = os.path.basename(words[0])
        path = words[0]
        if name == 'two.opus':
            ok = words[1:3] == ['refused', '8']
            print(f'{name:16} refused as two streams: {"yes" if ok else "NO: " + line}')
            failed |= not ok
            continue
        if words[1] == 'refused':
            print(f'{name:16} REFUSED {line}')
            failed = True
            continue
        fmt, frames, frame_bytes, adts, leading = (int(words[1]), int(words[3]), int(words[4]),
                                                   int(words[5]), int(words[6]))
        if fmt != FORMATS[files[name]] and not (files[name] == 'mp3-cbr' and fmt == 1):
            print(f'{name:16} format {fmt}, not {files[name]}')
            failed = True
        # The libraries' demuxers and parsers are the stream copy's: the same
        # two files differ as they do below.
        if library and name != 'a_sync.aac':
            theirs = library[name]
            same = theirs[:2] == [str(frames), str(frame_bytes)] or (
                name == 'a_sync.flac' and theirs[1] == str(frame_bytes) and
                0 <= frames - int(theirs[0]) <= 4)
            print(f'{name:16} libraries {" ".join(theirs[:2]):>16}'
                  f'{"" if same else "  DIFFERENT from " + str(frames) + " " + str(frame_bytes)}')
            failed |= not same
        # ffmpeg's ADTS demuxer resyncs on the 12-bit sync word alone and
        # locks onto one inside the damaged frame, with a bogus length that
        # Matroska and MP4 then refuse; the reader waits for a whole header.
        if name == 'a_sync.aac':
            print(f'{name:16} not compared: ffmpeg copies no stream of it to mkv or mp4')
            continue
        for muxer in ['avi', 'mkv', 'mp4']:
            real = copies[path, muxer].result()
            if real is None:
                continue
            mine = (frames, frame_bytes)
            if muxer != 'avi':
                mine = (mine[0], mine[1] - adts)
            if muxer == 'mp4' and leading:
                mine = (mine[0] - 1, mine[1] - leading)
            # ffmpeg's FLAC parser, where a header is lost, passes the frames
            # it held back to check the chain of headers as one packet: up
            # to 4 fewer packets, the same bytes.
            same = mine == real or (name == 'a_sync.flac' and mine[1] == real[1] and
                                    0 <= mine[0] - real[0] <= 4)
            print(f'{name:16} {muxer:4} reader {mine[0]:4} frames {mine[1]:7} B, '
                  f'ffmpeg {real[0]:4} frames {real[1]:7} B{"" if same else "  DIFFERENT"}')
            failed |= not same
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
