"""Subtitle files for the muxer check, made at test time from a fixed seed:
SRT and ASS text events with gaps (some none, some overlapping nothing),
and PGS display sets as a .sup file, which ffmpeg cannot write: each
picture's display set (composition, window, palette, object) and the one
that clears it."""
import random
import struct

WORDS = ('the night is long and we are here again with nothing left to say but '
         'words that fall like rain on a city far away').split()


def _events(seconds, seed):
    rng = random.Random(seed)
    t, out = rng.uniform(0.2, 3.0), []
    while t < seconds - 1:
        duration = rng.uniform(0.8, 4.0)
        lines = [' '.join(rng.choice(WORDS) for _ in range(rng.randint(2, 8)))
                 for _ in range(rng.randint(1, 2))]
        out.append((t, min(t + duration, seconds), lines, rng.random() < 0.2))
        t += duration + (0 if rng.random() < 0.15 else rng.uniform(0.1, 3.0))
    return out


def _srt_time(t):
    ms = int(round(t * 1000))
    return f'{ms // 3600000:02}:{ms // 60000 % 60:02}:{ms // 1000 % 60:02},{ms % 1000:03}'


def _ass_time(t):
    cs = int(round(t * 100))
    return f'{cs // 360000}:{cs // 6000 % 60:02}:{cs // 100 % 60:02}.{cs % 100:02}'


ASS_HEADER = """[Script Info]
ScriptType: v4.00+
PlayResX: 480
PlayResY: 270

[V4+ Styles]
Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding
Style: Default,DejaVu Sans,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,2,2,10,10,10,1

[Events]
Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
"""


def write_srt(path, seconds, seed):
    with open(path, 'w', newline='\n') as f:
        for n, (start, end, lines, italic) in enumerate(_events(seconds, seed), 1):
            text = '\n'.join(lines)
            if italic:
                text = f'<i>{text}</i>'
            f.write(f'{n}\n{_srt_time(start)} --> {_srt_time(end)}\n{text}\n\n')


def write_ass(path, seconds, seed):
    with open(path, 'w', newline='\n') as f:
        f.write(ASS_HEADER)
        for start, end, lines, italic in _events(seconds, seed):
            text = '\\N'.join(lines)
            if italic:
                text = '{\\i1}' + text + '{\\i0}'
            f.write(f'Dialogue: 0,{_ass_time(start)},{_ass_time(end)},Default,,0,0,0,,{text}\n')


def _segment(t, kind, payload):
    pts = int(round(t * 90000))
    return b'PG' + struct.pack('>IIBH', pts, pts, kind, len(payload)) + payload


def write_pgs(path, seconds, seed):
    rng = random.Random(seed)
    out = []
    for n, (start, end, _, _) in enumerate(_events(seconds, seed)):
        w, h = rng.randint(100, 400), rng.randint(20, 60)
        shown = struct.pack('>HHBHBBBB', 480, 270, 0x10, 2 * n, 0x80, 0, 0, 1) + \
            struct.pack('>HBBHH', 0, 0, 0, 40, 200)
        window = struct.pack('>BBHHHH', 1, 0, 40, 200, w, h)
        palette = bytes([0, 0]) + b''.join(struct.pack('>5B', i, 16 + i, 128, 128, 255)
                                           for i in range(rng.randint(2, 16)))
        # The picture's run-length code, as random as a real one compresses.
        rle = bytes(rng.randrange(256) for _ in range(rng.randint(200, 6000)))
        picture = struct.pack('>HBB', 0, 0, 0xC0) + (len(rle) + 4).to_bytes(3, 'big') + \
            struct.pack('>HH', w, h) + rle
        out += [_segment(start, 0x16, shown), _segment(start, 0x17, window),
                _segment(start, 0x14, palette), _segment(start, 0x15, picture),
                _segment(start, 0x80, b'')]
        cleared = struct.pack('>HHBHBBBB', 480, 270, 0x10, 2 * n + 1, 0x00, 0, 0, 0)
        out += [_segment(end, 0x16, cleared), _segment(end, 0x17, window),
                _segment(end, 0x80, b'')]
    with open(path, 'wb') as f:
        f.write(b''.join(out))


def _recoded(write, recode):
    """A writer of the same events, the text then recoded as people's files
    have it."""
    def writer(path, seconds, seed):
        write(path, seconds, seed)
        with open(path, encoding='utf-8', newline='') as f:
            text = f.read()
        with open(path, 'wb') as f:
            f.write(recode(text))
    return writer


def _negative_start(text):
    """The first event shown from half a second before the start, as an SRT
    timing's signed hours give it."""
    arrow = text.index(' --> ')
    start = text.rindex('\n', 0, arrow) + 1
    return text[:start] + '-1:59:59,500' + text[arrow:]


WRITERS = {
    'srt': write_srt, 'ass': write_ass, 'pgs': write_pgs,
    # UTF-16 after its byte-order mark (ffmpeg reads UTF-16 only so), CR LF;
    # CR alone; 3000 blank lines after a UTF-8 mark (ffmpeg takes blank
    # lines of CR LF there for events); a negative start.
    'srt16le': _recoded(write_srt, lambda t: b'\xff\xfe' + t.replace('\n', '\r\n').encode('utf-16-le')),
    'ass16be': _recoded(write_ass, lambda t: b'\xfe\xff' + t.encode('utf-16-be')),
    'srtcr': _recoded(write_srt, lambda t: t.replace('\n', '\r').encode()),
    'srtblank': _recoded(write_srt, lambda t: b'\xef\xbb\xbf' + ('\n' * 3000 + t).encode()),
    'srtneg': _recoded(write_srt, lambda t: _negative_start(t).encode()),
}
EXTENSIONS = {'srt': 'srt', 'ass': 'ass', 'pgs': 'sup', 'srt16le': 'srt', 'ass16be': 'ass',
              'srtcr': 'srt', 'srtblank': 'srt', 'srtneg': 'srt'}


def write_seeds(folder):
    """Short files of each format, a folder each, for the reader's fuzz target."""
    import os
    for kind in ('srt', 'ass', 'pgs'):
        write = WRITERS[kind]
        os.makedirs(os.path.join(folder, kind), exist_ok=True)
        for seed in (1, 2):
            write(os.path.join(folder, kind, f'{seed}.{EXTENSIONS[kind]}'), 12, seed)


if __name__ == '__main__':
    import sys
    if len(sys.argv) != 3 or sys.argv[1] != '--seeds':
        sys.exit('usage: subtitle_files.py --seeds FOLDER')
    write_seeds(sys.argv[2])
