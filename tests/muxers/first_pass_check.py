#!/usr/bin/env python3
"""Encodes a clip with scene cuts in two passes (libx264 with 0 to 3
B-frames, libx265), muxes the second pass with an AC3 track into MP4 (ffmpeg),
Matroska (ffmpeg, mkvmerge) and AVI (ffmpeg), and compares each file's size with what
ondrel-cli predicts for the real video payload through --bitrate, with
--first-pass and without it (--keyint and --bframes as the file has them).
Fails when a prediction with the log misses by more than max(4096 B, 0.02 %
of the file) (libx264), or a part measured in the file (MP4's ctts and stss,
Matroska's clusters and cues, AVI's chunk headers and pad bytes) misses the
model's by more than its PART_GOAL. Prints every error with the log and
without it, and Matroska's clusters and cues counted.

usage: first_pass_check.py ONDREL_CLI WORK_DIR"""
import json
import os
import re
import struct
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import file_parts  # noqa: E402
import sources  # noqa: E402

FPS = 25
SECONDS = 90
# (name, encoder options, seconds): libx265 is slower, and shorter.
ENCODES = [
    ('x264_b0', ['-c:v', 'libx264', '-preset', 'veryfast', '-bf', '0'], SECONDS),
    ('x264_b1', ['-c:v', 'libx264', '-preset', 'veryfast', '-bf', '1'], SECONDS),
    ('x264_b2', ['-c:v', 'libx264', '-preset', 'veryfast', '-bf', '2'], SECONDS),
    ('x264_b3', ['-c:v', 'libx264', '-preset', 'veryfast', '-bf', '3'], SECONDS),
    ('x264_b3_open', ['-c:v', 'libx264', '-preset', 'veryfast', '-bf', '3',
                      '-x264-params', 'open-gop=1:keyint=100'], SECONDS),
    ('x265', ['-c:v', 'libx265', '-preset', 'ultrafast'], 30),
]
KBPS = 300
MUXERS = ['mp4', 'mkv', 'mkvmerge', 'avi']
# How far a part may miss, in bytes: MP4's ctts and stss exactly; Matroska's
# clusters and cues by the mean widths of their timestamps and positions, its
# blocks' size fields by how far the second pass's frame sizes stray from the
# first's (some 100 frames near 123 bytes, the end of the 1-byte size, of
# 2250).
# AVI's pad bytes, a byte per odd-sized frame, are counted for half the
# frames: the log tells no frame's parity. Its chunks (and their idx1
# entries) to one: expected difference, ffmpeg writes two empty audio chunks
# for a decoding delay of one frame (x264 without B-pyramid, 1.25 AC3
# frames) where the model rounds to one.
PART_GOAL = {('mkv', 'blocks'): 200, ('mkvmerge', 'blocks'): 200, ('avi', 'padding'): 100, ('avi', 'chunk_headers'): 8, ('avi', 'idx1'): 16, ('mkv', 'clusters'): 8, ('mkvmerge', 'clusters'): 8, ('mkv', 'cues'): 16,
             ('mkvmerge', 'cues'): 16}


def source(work):
    """Scenes of 1.5 to 4 s from five generators, cut hard, with a little
    noise of a fixed seed: x264 places its keyframes and B-frames by them."""
    path = os.path.join(work, 'cuts.mkv')
    if os.path.exists(path):
        return path
    scenes = [('testsrc2', 4), ('mandelbrot', 3), ('cellauto', 2), ('life=mold=10:ratio=0.1', 1.5),
              ('smptebars', 2.5), ('testsrc2', 3), ('mandelbrot', 4)]
    args, chain = [], ''
    for i, (gen, seconds) in enumerate(scenes):
        sep = ':' if '=' in gen else '='
        args += ['-f', 'lavfi', '-i', f'{gen}{sep}s=320x180:r={FPS}']
        chain += f'[{i}]trim=duration={seconds},setpts=PTS-STARTPTS[s{i}];'
    chain += ''.join(f'[s{i}]' for i in range(len(scenes)))
    chain += (f'concat=n={len(scenes)}:v=1,loop=-1:size={int(sum(s for _, s in scenes) * FPS)},'
              f'noise=alls=6:allf=t:all_seed=1,format=yuv420p')
    sources.ffmpeg(*args, '-filter_complex', chain, '-t', str(SECONDS), '-c:v', 'libx264',
                   '-preset', 'ultrafast', '-crf', '8', path + '.part.mkv')
    os.rename(path + '.part.mkv', path)
    return path


def audio(work):
    path = os.path.join(work, 'track.ac3')
    if not os.path.exists(path):
        sources.ffmpeg('-f', 'lavfi', '-i', 'anoisesrc=r=48000:a=0.1:seed=1', '-t',
                       str(SECONDS), '-ac', '2', '-c:a', 'ac3', '-b:a', '192k', path)
    return path


def encode(work, clip, name, options, seconds):
    """The first pass's log and the second pass's MP4 of the video alone;
    for libx265 also the second pass as it writes a stream of its own, its
    parameter sets in its frames, which mkvmerge takes."""
    log = os.path.join(work, name + '.log')
    video = os.path.join(work, name + '.mp4')
    x265 = 'libx265' in options
    passes = []
    for n in (1, 2):
        if x265:
            extra = ['-x265-params', f'pass={n}:stats={log}:log-level=error']
        else:
            extra = ['-pass', str(n), '-passlogfile', os.path.join(work, name)]
        passes.append([*options, '-b:v', f'{KBPS}k', *extra, '-threads', '2'])
    sources.ffmpeg('-i', clip, '-t', str(seconds), *passes[0], '-f', 'null', '-')
    sources.ffmpeg('-i', clip, '-t', str(seconds), *passes[1], video)
    own = None
    if x265:
        own = os.path.join(work, name + '.hevc')
        sources.ffmpeg('-i', clip, '-t', str(seconds), *passes[1], own)
    else:
        os.replace(os.path.join(work, name + '-0.log'), log)
    return log, video, own


def packets(path, stream):
    out = subprocess.run(['ffprobe', '-v', 'error', '-select_streams', stream, '-show_entries',
                          'packet=size,flags', '-of', 'csv=p=0', path],
                         check=True, capture_output=True, text=True).stdout.split()
    sizes = [int(line.split(',')[0]) for line in out]
    return len(sizes), sum(sizes), sum('K' in line for line in out)


def mux(muxer, video, track, out):
    if muxer == 'mkvmerge':
        sources.run(['mkvmerge', '-q', '-o', out, video, track])
    else:
        rate = ['-r:v', str(FPS)] if muxer == 'avi' else []
        sources.ffmpeg('-i', video, '-i', track, '-map', '0:v', '-map', '1:a', '-c', 'copy', *rate,
                       out)


def mp4_boxes(d):
    """The sizes of the video track's ctts and stss (the first trak)."""
    found = {}

    def walk(i, end):
        while i + 8 <= end:
            size, kind = struct.unpack('>I4s', d[i:i + 8])
            if size < 8:
                return
            if kind in (b'moov', b'trak', b'mdia', b'minf', b'stbl'):
                walk(i + 8, i + size)
                if kind == b'trak':
                    return
            elif kind in (b'ctts', b'stss'):
                found[kind.decode()] = size
            i += size
    walk(0, len(d))
    return {'ctts': found.get('ctts', 0), 'stss': found.get('stss', 0)}


CUES, CUE_POINT, CRC32, TIMESTAMP = 0x1C53BB6B, 0xBB, 0xBF, 0xE7


def mkv_structures(d):
    """Matroska's clusters and cue points, counted, and the bytes of the
    clusters' own elements (ID, size, CRC-32, Timestamp) and of the Cues."""
    clusters = cues = cluster_bytes = cues_bytes = 0
    for eid, s, n, _ in file_parts._elements(d, 0, len(d)):
        if eid != file_parts.SEGMENT:
            continue
        for cid, cs, cn, ch in file_parts._elements(d, s, s + n):
            if cid == file_parts.CLUSTER:
                clusters += 1
                cluster_bytes += ch + sum(h + size for e, _, size, h in
                                          file_parts._elements(d, cs, cs + cn)
                                          if e in (CRC32, TIMESTAMP))
            elif cid == CUES:
                cues_bytes += ch + cn
                cues += sum(1 for pid, *_ in file_parts._elements(d, cs, cs + cn)
                            if pid == CUE_POINT)
    return clusters, cues, {'clusters': cluster_bytes, 'cues': cues_bytes}


def predict(cli, args):
    out = subprocess.run([cli, '--json', *args], capture_output=True, text=True)
    if out.returncode != 0:
        raise RuntimeError(f'{args}: {out.stderr}')
    result = json.loads(out.stdout)
    size = result['values']['size_kb'] * 1024
    parts = {k: v * 1024 for k, v in result['values']['overhead_parts_kb'].items()}
    return size, parts, out.stderr


def case(cli, work, clip, track, encode_row):
    name, options, seconds = encode_row
    log, mp4, own = encode(work, clip, name, options, seconds)
    bframes = 0 if '-bf' in options and options[options.index('-bf') + 1] == '0' else 3
    rows = []
    for muxer in MUXERS:
        video = own if muxer == 'mkvmerge' and own else mp4
        frames, video_bytes, keyframes = packets(video, 'v')
        kbps = repr(video_bytes * 8 / (frames / FPS) / 1000)
        out = os.path.join(work, f'{name}.{muxer}.' + ('mkv' if muxer == 'mkvmerge' else muxer))
        mux(muxer, video, track, out)
        real = os.path.getsize(out)
        with open(out, 'rb') as f:
            d = f.read()
        os.remove(out)
        common = ['--container', 'mkv' if muxer == 'mkvmerge' else muxer, '--fps', str(FPS),
                  '--a-file', track, '--bitrate', kbps]
        if muxer == 'mkvmerge':
            common += ['--muxer', 'mkvmerge']
        if 'libx265' in options:
            common += ['--vcodec', 'hevc']
        with_log = predict(cli, [*common, '--first-pass', log])
        without = predict(cli, [*common, '--frames', str(frames), '--keyint',
                                str(round(frames / keyframes)), '--bframes', str(bframes)])
        row = {'name': name, 'muxer': muxer, 'real': real, 'with': with_log[0] - real,
               'without': without[0] - real, 'allow': max(4096, 0.0002 * real),
               'warning': with_log[2]}
        if muxer == 'mp4':
            row['parts'] = {p: (with_log[1][p], real_bytes) for p, real_bytes in mp4_boxes(d).items()}
        elif muxer == 'avi':
            row['parts'] = {p: (with_log[1][p], real_bytes)
                            for p, real_bytes in file_parts.avi_parts(d).items()}
            row['without_parts'] = {p: without[1][p] for p in row['parts']}
        else:
            clusters, cues, measured = mkv_structures(d)
            measured.update(file_parts.mkv_parts(d))
            row['structures'] = clusters, cues
            row['parts'] = {p: (with_log[1][p], real_bytes) for p, real_bytes in measured.items()}
            row['without_parts'] = {p: without[1][p] for p in measured}
        rows.append(row)
    return rows


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    cli, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    clip, track = source(work), audio(work)
    # The muxers copy the track whole: each encode gets one of its length.
    with ThreadPoolExecutor(max_workers=6) as pool:
        results = list(pool.map(lambda e: case(cli, work, clip, track_for(work, track, e[2]), e),
                                ENCODES))
    failed = False
    print(f"{'encode':13} {'muxer':9} {'file B':>9} {'allow B':>7} {'error B with':>12} "
          f"{'without':>8}  parts (model/file B)")
    for rows in results:
        for r in rows:
            bad = abs(r['with']) > r['allow'] or bool(r['warning'])
            detail = ''
            for part, (model, real) in r.get('parts', {}).items():
                detail += f' {part} {model:.0f}/{real}'
                if part in r.get('without_parts', {}):
                    detail += f" (without {r['without_parts'][part]:.0f})"
                bad |= abs(model - real) > PART_GOAL.get((r['muxer'], part), 0.5)
            if 'structures' in r:
                detail += ' clusters {} cues {}'.format(*r['structures'])
            failed |= bool(bad)
            print(f"{r['name']:13} {r['muxer']:9} {r['real']:9} {r['allow']:7.0f} "
                  f"{r['with']:12.0f} {r['without']:8.0f} {detail}{'  MISS' if bad else ''}")
    failed |= cut_log(cli, work)
    return 1 if failed else 0


def cut_log(cli, work):
    """libx264's log without B-frames (display order is coded order) cut
    before its tenth frame, a P frame: numbered again from 0 it is taken,
    with a warning, its frames the length; as cut it is refused."""
    with open(os.path.join(work, 'x264_b0.log')) as f:
        options, *frames = f.read().splitlines()
    kept = frames[10:]
    assert kept[0].split()[2] == 'type:P', kept[0]
    renumbered = [re.sub(r'^in:\d+ out:\d+ ', f'in:{n} out:{n} ', line) for n, line in enumerate(kept)]
    failed = False
    for name, lines, status, message in (
            ('cut.log', renumbered, 0, "ondrel-cli: warning: --first-pass: '{}': its first frame is "
                                       "of type P, no keyframe, as in a log cut out of a longer one\n"),
            ('cut_as_is.log', kept, 2, "ondrel-cli: --first-pass: '{}': line 2: not the next frame "
                                       "in coded order\n")):
        path = os.path.join(work, name)
        with open(path, 'w') as f:
            f.write('\n'.join([options, *lines]) + '\n')
        out = subprocess.run([cli, '--container', 'mkv', '--fps', str(FPS), '--size', '10MB',
                              '--first-pass', path, '--json'], capture_output=True, text=True)
        frames_ok = status != 0 or (out.returncode == 0 and
                                     json.loads(out.stdout)['values']['frames'] == len(lines))
        ok = out.returncode == status and out.stderr == message.format(path) and frames_ok
        print(f"{name}: exit {out.returncode}, {out.stderr.strip()}{'' if ok else '  MISS'}")
        failed |= not ok
    return failed


def track_for(work, track, seconds):
    if seconds == SECONDS:
        return track
    path = os.path.join(work, f'track_{seconds}.ac3')
    if not os.path.exists(path):
        sources.ffmpeg('-i', track, '-c', 'copy', '-t', str(seconds), path)
    return path


if __name__ == '__main__':
    sys.exit(main())
