#!/usr/bin/env python3
"""--source and --add-file on damaged and hostile files that this test makes:
cut files, indexes that place packets past the file's end, an AVI and an MP4
whose AC3 chunks or samples hold several frames each, 70 and 1,001 streams, Matroska blocks of extreme
timestamps and durations, names that FFmpeg would read as URLs (S01:Pilot.mkv,
file:x.mkv, pipe:0) and bytes of a terminal's escapes in names and tags.

Each case's ondrel-cli run must end with its exit status and its whole
message, or count each stream's packets and bytes as ffmpeg's stream copy
writes them (ffmpeg -c copy into Matroska, MP4 and AVI where it takes the
stream, read back by ffprobe).

usage: hostile_sources.py WORK_DIR ONDREL_CLI [ONDREL_FIT | --wine WINE ONDREL_CLI_EXE]
ONDREL_FIT is run with an ffmpeg on PATH whose version line holds a
terminal's escape. With --wine, the cases that a build without FFmpeg's libraries reads too
(--add-file's own readers, the refusals) run through the Windows build."""
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys

ESC = '\x1b[31m'
# The same command as one C1 character, which a Windows file name may hold.
CSI = '\u009b31m'


def ffmpeg(*args, cwd=None):
    subprocess.run(['ffmpeg', '-nostdin', '-v', 'error', '-y', *args], check=True,
                   stdin=subprocess.DEVNULL, cwd=cwd)


# Sources with quirks of their own: a start offset, an odd rate, B-frames.
AUDIO = ['-f', 'lavfi', '-i', 'anoisesrc=a=0.05:seed=1,aformat=channel_layouts=stereo', '-t', '8']
VIDEO = ['-f', 'lavfi', '-i', 'testsrc=size=160x120:rate=24000/1001', *AUDIO]


def riff_chunks(data, at, end):
    """(fourcc, offset of the payload, size) of each chunk between at and end."""
    while at + 8 <= end:
        fourcc, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
        yield fourcc, at + 8, size
        at += 8 + size + (size & 1)


def chunk(fourcc, payload):
    return fourcc + struct.pack('<I', len(payload)) + payload + b'\0' * (len(payload) & 1)


def avi_parts(data):
    """An AVI's header list (its OpenDML super indexes turned to JUNK, so
    that the idx1 is the index read) and its movi chunks."""
    hdrl, movi = None, []
    for fourcc, at, size in riff_chunks(data, 12, len(data)):
        if fourcc == b'LIST' and data[at:at + 4] == b'hdrl':
            hdrl = bytearray(data[at - 8:at + size])
            for inner, iat, isize in riff_chunks(data, at + 4, at + size):
                if inner == b'LIST':
                    for c, cat, _ in riff_chunks(data, iat + 4, iat + isize):
                        if c == b'indx':
                            hdrl[cat - 8 - (at - 8):cat - 4 - (at - 8)] = b'JUNK'
        if fourcc == b'LIST' and data[at:at + 4] == b'movi':
            movi = [(c, data[cat:cat + csize]) for c, cat, csize in riff_chunks(data, at + 4, at + size)
                    if c != b'LIST' and c[:2] != b'ix']
    return bytes(hdrl), movi


def write_avi(path, hdrl, movi, index=None):
    """An AVI of these chunks, with an idx1 of them or of `index`'s."""
    body = b''.join(chunk(c, p) for c, p in movi)
    entries, at = [], 4
    for c, p in (index if index is not None else movi):
        entries.append(struct.pack('<4sIII', c, 0x10 if c.endswith(b'wb') else 0, at, len(p)))
        at += 8 + len(p) + (len(p) & 1)
    riff = b'AVI ' + hdrl + chunk(b'LIST', b'movi' + body) + chunk(b'idx1', b''.join(entries))
    open(path, 'wb').write(b'RIFF' + struct.pack('<I', len(riff)) + riff)


def paired_mp4(source, path):
    """An MP4 of one audio track of constant-size frames (ffmpeg's AC3),
    rewritten to hold two frames in each sample, in one chunk."""
    def boxes(data):
        at = 0
        while at < len(data):
            size, kind = struct.unpack('>I4s', data[at:at + 8])
            yield kind, data[at + 8:at + size]
            at += size

    data = open(source, 'rb').read()
    at = data.find(b'stsz') + 4
    size, count = struct.unpack('>II', data[at + 4:at + 12])
    assert size, 'frames of one size'
    samples = count // 2

    def rewrite(data):
        out = b''
        for kind, payload in boxes(data):
            head = payload[:4]  # version and flags
            if kind in (b'moov', b'trak', b'mdia', b'minf', b'stbl'):
                payload = rewrite(payload)
            elif kind == b'stsz':
                payload = head + struct.pack('>II', 2 * size, samples)
            elif kind == b'stco':
                payload = head + struct.pack('>I', 1) + payload[8:12]
            elif kind == b'stts':
                payload = head + struct.pack('>III', 1, samples, 2 * 1536)
            elif kind == b'stsc':
                payload = head + struct.pack('>IIII', 1, 1, samples, 1)
            out += struct.pack('>I4s', 8 + len(payload), kind) + payload
        return out

    open(path, 'wb').write(rewrite(data))


def ebml(element_id, payload):
    if isinstance(payload, int):
        payload = payload.to_bytes(8, 'big')
    elif isinstance(payload, str):
        payload = payload.encode()
    return element_id + bytes([1]) + len(payload).to_bytes(7, 'big') + payload


def subtitle_mkv(path, tracks, clusters=b''):
    """A Matroska file of this many S_TEXT/UTF8 tracks and these clusters."""
    header = ebml(b'\x1a\x45\xdf\xa3', ebml(b'\x42\x82', 'matroska') + ebml(b'\x42\x87', 4) +
                  ebml(b'\x42\x85', 2))
    info = ebml(b'\x15\x49\xa9\x66', ebml(b'\x2a\xd7\xb1', 1000000) + ebml(b'\x4d\x80', 't') +
                ebml(b'\x57\x41', 't'))
    entries = b''.join(ebml(b'\xae', ebml(b'\xd7', n) + ebml(b'\x73\xc5', n) + ebml(b'\x83', 0x11) +
                            ebml(b'\x86', 'S_TEXT/UTF8')) for n in range(1, tracks + 1))
    segment = info + ebml(b'\x16\x54\xae\x6b', entries) + clusters
    open(path, 'wb').write(header + ebml(b'\x18\x53\x80\x67', segment))


def group(duration, text):
    """A block group of track 1: the text at its cluster's time, lasting so long."""
    block = b'\x81' + struct.pack('>hB', 0, 0) + text
    return ebml(b'\xa0', ebml(b'\xa1', block) + ebml(b'\x9b', duration))


def extreme_mkv(path):
    """A subtitle track of three blocks: at 0, at 2^63 - 1 ms less 100 ms
    (the cluster's timestamp), and one lasting 2^63 ms."""
    subtitle_mkv(path, 1, ebml(b'\x1f\x43\xb6\x75', ebml(b'\xe7', 0) + group(1000, b'a')) +
                 ebml(b'\x1f\x43\xb6\x75', ebml(b'\xe7', 2**63 - 101) + group(100, b'b') +
                      group(2**63, b'c')))


def make(work):
    """The files, made again whenever this script has changed."""
    made = os.path.join(work, 'made-' + hashlib.sha1(open(__file__, 'rb').read()).hexdigest())
    if os.path.exists(made):
        return
    if os.path.isdir(work):
        shutil.rmtree(work)
    os.makedirs(work)
    j = lambda name: os.path.join(work, name)
    ffmpeg(*VIDEO, '-c:v', 'libx264', '-bf', '2', '-g', '48', '-c:a', 'aac', '-b:a', '96k',
           '-movflags', '+faststart', j('whole.mp4'))
    ffmpeg(*VIDEO, '-c:v', 'libx264', '-bf', '2', '-c:a', 'ac3', '-b:a', '128k',
           '-output_ts_offset', '1.5', j('whole.mkv'))
    ffmpeg(*VIDEO, '-c:v', 'mpeg4', '-c:a', 'pcm_s16le', j('whole.avi'))
    ffmpeg(*VIDEO, '-c:v', 'mpeg2video', '-c:a', 'mp2', j('whole.ts'))
    ffmpeg(*AUDIO, '-ar', '48000', '-c:a', 'ac3', '-b:a', '192k', j('audio.avi'))
    for name in ['whole.mp4', 'whole.mkv', 'whole.ts']:
        data = open(j(name), 'rb').read()
        open(j('cut.' + name[6:]), 'wb').write(data[:len(data) // 2])
    open(j('headers.mkv'), 'wb').write(open(j('whole.mkv'), 'rb').read()[:100])
    open(j('text.mp4'), 'w').write('not a film\n')
    data = bytearray(open(j('whole.mkv'), 'rb').read())
    data[len(data) // 3:len(data) // 3 + 4000] = bytes(4000)
    open(j('zeroed.mkv'), 'wb').write(bytes(data))
    # AVI: the first half of the chunks, the whole index (of PCM, which no
    # parser splits).
    hdrl, movi = avi_parts(open(j('whole.avi'), 'rb').read())
    write_avi(j('lying_index.avi'), hdrl, movi[:len(movi) // 2], movi)
    # AC3 in AVI, 1 to 3 frames a chunk, as other muxers than ffmpeg's write it.
    hdrl, movi = avi_parts(open(j('audio.avi'), 'rb').read())
    grouped, k = [], 0
    while k < len(movi):
        n = 1 + len(grouped) % 3
        grouped.append((movi[k][0], b''.join(p for _, p in movi[k:k + n])))
        k += n
    # A chunk lasts two frames on average (its rate in the stream header).
    hdrl = bytearray(hdrl)
    struct.pack_into('<I', hdrl, hdrl.find(b'strh') + 8 + 20, 2 * 4)
    write_avi(j('ac3_chunks.avi'), bytes(hdrl), grouped)
    ffmpeg(*AUDIO, '-ar', '48000', '-c:a', 'ac3', '-b:a', '192k', j('audio.mp4'))
    paired_mp4(j('audio.mp4'), j('ac3_pairs.mp4'))
    # 70 audio streams of 1 s.
    maps = [a for _ in range(70) for a in ('-map', '1:a')]
    ffmpeg(*VIDEO, '-t', '1', '-map', '0:v', *maps, '-c:v', 'libx264', '-c:a', 'ac3',
           '-b:a', '64k', j('streams_70.mkv'))
    extreme_mkv(j('extreme.mkv'))
    subtitle_mkv(j('streams_1001.mkv'), 1001,
                 ebml(b'\x1f\x43\xb6\x75', ebml(b'\xe7', 0) + group(1000, b'a')))
    ffmpeg(*VIDEO, '-map', '0:v', '-c:v', 'libx264', j('video_only.mkv'))
    ffmpeg(*VIDEO, '-c:v', 'libx264', '-c:a', 'ac3', '-metadata:s:a:0', 'language=e' + ESC + 'n',
           '-metadata:s:a:0', 'title=t' + ESC, j('tag.mkv'))
    # Names that FFmpeg reads as URLs: files of these names in the work folder.
    os.link(j('whole.mkv'), j('S01:Pilot.mkv'))
    os.link(j('cut.mkv'), j('file:x.mkv'))
    os.link(j('whole.ts'), j('x.mkv'))
    os.link(j('whole.mp4'), j('pipe:0'))
    ffmpeg(*AUDIO, '-t', '2', '-c:a', 'ac3', '-b:a', '128k', j('short' + CSI + '.ac3'))
    ffmpeg(*AUDIO, '-c:a', 'ac3', '-b:a', '128k', j('track.mka'))
    ffmpeg(*AUDIO, '-c:a', 'aac', '-b:a', '96k', j('track.m4a'))
    ffmpeg(*AUDIO, '-c:a', 'aac', '-b:a', '96k', j('track.ts'))
    open(made, 'w').close()


def packets(path):
    """Each stream's packets and bytes as ffprobe reads the file."""
    out = subprocess.run(['ffprobe', '-v', 'error', '-show_entries', 'packet=stream_index,size',
                          '-of', 'json', 'file:' + os.path.abspath(path)],
                         check=True, capture_output=True, text=True).stdout
    counts = {}
    for p in json.loads(out).get('packets', []):
        c = counts.setdefault(int(p['stream_index']), [0, 0])
        c[0] += 1
        c[1] += int(p['size'])
    return counts


def copied(path, muxer):
    """ffmpeg's stream copy of every stream into the container, read back:
    None where the muxer takes a stream of them not."""
    out = path + '.copy.' + muxer
    r = subprocess.run(['ffmpeg', '-nostdin', '-v', 'error', '-y', '-i', 'file:' + os.path.abspath(path),
                        '-map', '0', '-c', 'copy', 'file:' + os.path.abspath(out)],
                       capture_output=True, stdin=subprocess.DEVNULL)
    counts = packets(out) if r.returncode == 0 else None
    if os.path.exists(out):
        os.remove(out)
    return counts


def run(command, cwd):
    r = subprocess.run(command, capture_output=True, text=True, cwd=cwd, stdin=subprocess.DEVNULL,
                       errors='surrogateescape')
    return r.returncode, r.stdout, r.stderr


def check_counts(name, cli, work):
    """--streams of the file against ffmpeg's copies: the packets in each
    container, the bytes where the container stores them as they are (the
    AVI and Matroska copies)."""
    status, out, err = run([*cli, '--source', name, '--streams', '--json'], work)
    if status != 0:
        return False, f'exit {status}: {err.strip()}'
    mine = {s['index']: (s['packets'], s['bytes']) for s in json.loads(out)['streams']
            if s['kind'] != 'attachment'}
    faults = []
    for muxer in ['mkv', 'mp4', 'avi']:
        theirs = copied(os.path.join(work, name), muxer)
        if theirs is None:
            continue
        for index, (count, size) in sorted(mine.items()):
            real = theirs.get(index, [0, 0])
            if count != real[0] or (muxer != 'mp4' and size != real[1] and
                                    not (muxer == 'avi' and name.endswith('.mp4'))):
                faults.append(f'{muxer} 0:{index} ffmpeg {real[0]}/{real[1]}, we {count}/{size}')
    counts = ' '.join(f'{c}/{b}' for c, b in mine.values())
    return not faults, f'counts {counts}' + ''.join('; ' + f for f in faults)


def escaped(name):
    return name.replace(ESC, '\\033[31m').replace(CSI, '\\302\\23331m')


# (name, command line after ondrel-cli, what it must give: 'copy' for the
# counts of ffmpeg's stream copy, else the exit status and standard error;
# the Windows build's: SAME, its own status and error, or None where it
# runs no such case).
SAME = 'same'
NO_LIBRARIES = "ondrel-cli: --source: this build reads no source file: it has no FFmpeg libraries\n"
SHRUNK = '/sys/devices/system/cpu/online'
LENGTH = ['--container', 'mkv', '--size-kb', '102400', '--frames', '1438', '--fps', '23.976']
CASES = [
    ('cut.mp4', ['cut.mp4'], 'copy', None),
    ('lying_index.avi', ['lying_index.avi'], 'copy', None),
    ('ac3_chunks.avi', ['ac3_chunks.avi'], 'copy', None),
    ('ac3_pairs.mp4', ['ac3_pairs.mp4'], 'copy', None),
    ('cut.mkv', ['cut.mkv'], 'copy', None),
    ('zeroed.mkv', ['zeroed.mkv'], 'copy', None),
    ('cut.ts', ['cut.ts'], 'copy', None),
    ('streams_70.mkv', ['streams_70.mkv'], 'copy', None),
    # Every stream counts towards the limit: none is left out of the size.
    ('streams_70.mkv', ['--source', 'streams_70.mkv', '--keep', 'all', *LENGTH],
     (2, "ondrel-cli: --keep: more than 64 streams besides the video\n"), None),
    ('streams_70.mkv', ['--source', 'streams_70.mkv', '--keep', ','.join(f'a:{i}' for i in range(64)),
                        '--attach', 'x.mkv', *LENGTH],
     (2, "ondrel-cli: --attach: more than 64 streams in all with --container\n"), None),
    ('S01:Pilot.mkv', ['S01:Pilot.mkv'], 'copy', None),
    ('file:x.mkv', ['file:x.mkv'], 'copy', None),
    ('pipe:0', ['pipe:0'], 'copy', None),
    ('extreme.mkv', ['--source', 'extreme.mkv', '--streams'],
     (2, "ondrel-cli: --source: 'extreme.mkv': stream 0: a timestamp out of range at byte 380\n"), None),
    ('streams_1001.mkv', ['--source', 'streams_1001.mkv', '--streams'],
     (2, "ondrel-cli: --source: 'streams_1001.mkv': more streams than FFmpeg reads (1000), or too "
         "little memory\n"), None),
    ('headers.mkv', ['--source', 'headers.mkv', '--streams'],
     (2, "ondrel-cli: --source: 'headers.mkv': cut in its headers, or a read error (Input/output "
         "error)\n"), None),
    ('text.mp4', ['--source', 'text.mp4', '--streams'],
     (2, "ondrel-cli: --source: 'text.mp4': no format that FFmpeg reads, or cut or damaged in its "
         "headers\n"), None),
    ('S02:Missing.mkv', ['--source', 'S02:Missing.mkv', '--streams'],
     (2, "ondrel-cli: --source: 'S02:Missing.mkv': No such file or directory\n"), (2, NO_LIBRARIES)),
    ('video_only.mkv', ['--source', 'video_only.mkv', '--keep', 'all', *LENGTH],
     (2, "ondrel-cli: --keep: the source has no audio, subtitle or attachment stream: 'all'\n"), None),
    ('tag.mkv', ['--source', 'tag.mkv', '--streams'], (0, ''), None),
    ('short.ac3', ['--add-file', 'short' + CSI + '.ac3', *LENGTH],
     (0, "ondrel-cli: warning: --add-file 'short\\302\\23331m.ac3' lasts 0:00:02.0, the video "
         "0:01:00.0\n"), SAME),
    *[(name, ['--add-file', name, *LENGTH],
       (0, f"ondrel-cli: warning: --add-file '{name}' lasts 0:00:08.0, the video 0:01:00.0\n"),
       (2, f"ondrel-cli: --add-file: '{name}': neither an audio stream (ADTS AAC, AC3, E-AC3, MP3, "
           "FLAC or Ogg Opus) nor subtitles (SRT, ASS/SSA or PGS)\n"))
      for name in ['track.mka', 'track.m4a', 'track.ts']],
    # A file that reads shorter than its size: the system's own.
    ('short log', ['--first-pass', SHRUNK, *LENGTH],
     (2, f"ondrel-cli: --first-pass: '{SHRUNK}': ends at byte {len(open(SHRUNK, 'rb').read())}, "
         f"short of its size of {os.stat(SHRUNK).st_size} bytes\n"), SAME),
]


def main():
    if len(sys.argv) not in (3, 4, 6):
        print(__doc__, file=sys.stderr)
        return 2
    work = os.path.abspath(sys.argv[1])
    make(work)
    cli = [os.path.abspath(sys.argv[2])]
    if len(sys.argv) == 6:
        cli = [sys.argv[4], os.path.abspath(sys.argv[5])]
    failed = False
    for name, args, want, windows in CASES:
        if len(cli) > 1:
            if windows is None:
                continue
            want = want if windows == SAME else windows
        if want == 'copy':
            ok, got = check_counts(args[0], cli, work)
        else:
            status, out, err = run([*cli, *args], work)
            got = f'exit {status}: {escaped(err)!r}'
            ok = (status, err) == want
            if name == 'tag.mkv' and status == 0:
                ok = ok and '\\033[31m' in out and ESC not in out
        print(f'{name:18} {"ok  " if ok else "FAIL"} {got}')
        failed |= not ok
    if len(sys.argv) == 4:
        failed |= not check_version_line(os.path.abspath(sys.argv[3]), work)
    return 1 if failed else 0


def check_version_line(fit, work):
    """ondrel-fit with an ffmpeg whose first line is too old and holds an
    escape: the line as it is, escaped."""
    folder = os.path.join(work, 'old_ffmpeg')
    os.makedirs(folder, exist_ok=True)
    fake = os.path.join(folder, 'ffmpeg')
    open(fake, 'w').write("#!/bin/sh\nprintf 'ffmpeg version 4.4\\033[2J-x Copyright\\nmore\\n'\n")
    os.chmod(fake, 0o755)
    r = subprocess.run([fit, 'whole.mkv', 'fitted.mkv', '--size', '1MB'], cwd=work, capture_output=True,
                       text=True, env={**os.environ, 'PATH': folder})
    want = "ondrel-fit: ffmpeg 5.1 or later is needed; PATH has 'ffmpeg version 4.4\\033[2J-x Copyright'\n"
    ok = r.returncode == 4 and r.stderr == want
    print(f'{"old ffmpeg":18} {"ok  " if ok else "FAIL"} exit {r.returncode}: {r.stderr!r}')
    return ok


if __name__ == '__main__':
    sys.exit(main())
