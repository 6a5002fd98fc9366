#!/usr/bin/env python3
"""Muxes generated streams with ffmpeg (avi, mkv, mp4, webm) and mkvmerge, and
compares each file's real size with what the container models predict for the
streams' real payload. Prints the errors of the models, of the dialog's
per-frame model and of common rules of thumb, and the parts it measures in
the files on their own; fails when a model misses the goals (MEAN_GOAL and
PART_GOAL: the mean |predicted - real| / real overhead over the files), or a
file of 60 s or more misses by more than max(4096 B, 0.02 % of the file).

usage: muxer_check.py PREDICT_TOOL WORK_DIR [--quick] [--replay] [--only=MUXERS]
--replay predicts again for the files of the last run, without muxing;
--only=MUXER,... reports on those muxers alone."""
import concurrent.futures
import json
import mmap
import multiprocessing
import os
import random
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import file_parts  # noqa: E402
import sources  # noqa: E402
import subtitle_files  # noqa: E402

MUXERS = ['avi', 'mkv', 'mkvmerge', 'mp4', 'webm']

# (video clip, audio clips, seconds, muxers or None for all that take them,
# and optionally BY_RATE: the audio given to the model by its bit rate, as
# --a-kbps gives it, not by its frames; BY_SIZE: by its size alone in whole
# KB, as --a-kb takes it typed; a tuple of subtitle tracks, each
# FORMAT:SEED, written at test time, as --add-file reads them; ATTACH: two
# font files attached, as --attach attaches them; Chapters(N): N chapters, as
# --chapters N counts them; Within(SHARE): each file of the case, of any
# length, misses by at most this share of its overhead)
BY_RATE = 'by rate'
BY_SIZE = 'by size'
ATTACH = 'attach'


class Chapters(int):
    pass


class Within(float):
    pass


CASES = [
    ('v25_b3_g250', ['ac3_48'], 10, None),
    ('v25_b3_g250', ['ac3_48'], 60, None),
    ('v25_b3_g250', [], 60, None),
    ('v25_b0_g50', ['mp3_44'], 60, None),
    ('v23_b3_g50', ['aac_48'], 60, None),
    ('v23_b0_g250', ['aac_44', 'ac3_48'], 60, None),
    ('v59_b3_g250', ['opus_48'], 60, None),
    ('v59_b0_g50', ['mp3_48', 'mp3_48'], 60, None),
    ('v25_b3_g250', ['eac3_48'], 60, None),
    ('v25_b0_g50', ['flac_44'], 60, None),
    ('v23_b3_g50', ['mp3v_44'], 60, None),
    ('v25_b3_g250', ['ac3_44'], 60, None),
    ('v59_b3_g250', ['aac_48', 'aac_48'], 10, None),
    ('v23_b0_g250', ['opus_48', 'eac3_48'], 10, None),
    ('v25_b0_g50', ['ac3_44', 'ac3_44'], 60, None),
    ('v59_b3_g250', ['flac_44', 'eac3_48'], 60, None),
    ('v23_b3_g50', ['mp3v_44', 'mp3v_44'], 60, None),
    ('v23_b3_g50', ['ac3_48', 'mp3_44'], 600, None),
    ('v59_b3_g250', ['flac_44'], 600, None),
    ('v25_b3_g250', ['aac_48'], 1800, None),
    ('v59_b0_g50', ['ac3_48'], 1800, None),
    ('v25_b0_g50', ['opus_48', 'opus_48'], 1800, None),
    ('v25_b3_g250', ['ac3_48', 'aac_44'], 7200, None),
    ('v23_b0_g250', ['mp3_44'], 7200, None),
    ('v25_b3_g250_hi', ['ac3_48'], 1800, None),
    ('v25_b3_g250_hi', ['ac3_48', 'aac_48'], 6000, ['mp4', 'mkv']),
    # Constant-size frames by their rate: one stsz sample size, no pad bytes.
    ('v23_b0_g250', ['ac3_48_384'], 150, None, BY_RATE),
    ('v25_b0_g50', ['mp3_48_160'], 600, None, BY_RATE),
    ('v25_b3_g250', ['ac3_48', 'mp3_44'], 60, None, BY_RATE),
    # By size in whole KB, frames unknown: AC3 at 48 kHz is one sample size
    # all the same; CBR MP3's padded frames are those of its standard rate.
    ('v25_b3_g250', ['ac3_48', 'aac_48'], 60, None, BY_SIZE, Within(0.01)),
    ('v25_b0_g50', ['mp3_44'], 60, None, BY_SIZE, Within(0.01)),
    ('v25_b0_g50', ['mp3_44'], 30, ['mkvmerge'], BY_SIZE, Within(0.01)),
    # E-AC3 at 44.1 kHz: AVI's empty chunks by the first frame's bit rate.
    ('v25_b0_g50', ['eac3_44'], 60, None),
    ('v23_b3_g50', ['eac3_44'], 600, ['avi', 'mkvmerge']),
    # Opus frames past 255 bytes: mkvmerge laces them with EBML sizes.
    ('v25_b0_g50', ['opus_48_192'], 60, None),
    ('v59_b3_g250', ['opus_48_192', 'mp3v_44'], 600, ['mkv', 'mkvmerge']),
    # More formats than the two groups: the rest as tracks added beside them.
    ('v25_b3_g250', ['ac3_48', 'aac_44', 'opus_48', 'mp3_44', 'eac3_48'], 60, None),
    # Eight tracks of six formats at four rates, as a film with its dubs and
    # commentaries holds them.
    ('v23_b3_g50', ['ac3_48_384', 'aac_44', 'opus_48', 'mp3_44', 'eac3_48', 'aac_48',
                     'mp3_48_160', 'flac_44'], 60, None),
    ('v23_b3_g50', ['ac3_48_384', 'aac_44', 'mp3_44', 'ac3_44', 'aac_48', 'mp3_48_160', 'ac3_48',
                     'mp3_48'], 60, ['avi', 'mp4']),
    ('v23_b0_g250', ['ac3_48', 'mp3_44', 'opus_48', 'eac3_48'], 60, None),
    ('v23_b3_g50', ['ac3_48', 'aac_48', 'mp3_48_160', 'aac_44'], 60, None, BY_RATE),
    ('v59_b0_g50', ['mp3_48', 'aac_44', 'ac3_44'], 60, ['avi']),
    # Each video format with its encoder, in every container that takes it:
    # libx265's settings text in its header, and with B-frames MP4's sdtp;
    # mkvmerge reads libx265's own stream, its parameter sets in its frames.
    ('hevc25_b3_g250', ['ac3_48'], 60, None),
    ('hevc23_b0_g50', ['aac_48'], 60, None),
    # A short file, its header a larger share (AVI's pad bytes of so few
    # frames are a coin's toss: not this case's point).
    ('hevc25_b3_g250', [], 10, ['mkv', 'mkvmerge', 'mp4'], Within(0.01)),
    ('vp9_25_g250', ['opus_48'], 60, None),
    ('vp9_25_g250', ['mp3_48'], 60, ['avi']),
    ('vp9_25_g250', ['opus_48_192', 'opus_48'], 60, ['webm', 'mkv', 'mkvmerge']),
    ('av1_30_g250', ['opus_48'], 60, None),
    ('av1_30_g250', ['aac_44'], 60, None),
    # Attachments and chapters.
    ('v25_b3_g250', ['ac3_48'], 60, ['mkv', 'mkvmerge'], ATTACH, Chapters(12)),
    ('v23_b0_g250', ['aac_48', 'ac3_48'], 600, ['mkv', 'mkvmerge', 'mp4'], Chapters(24)),
    ('v25_b0_g50', ['aac_48'], 60, ['mp4', 'mkvmerge'], Chapters(300)),
    ('v23_b3_g50', [], 1800, ['mkv'], ATTACH),
    # Subtitles: four tracks of text and pictures in Matroska, text as
    # mov_text in MP4.
    ('v25_b3_g250', ['ac3_48'], 60, ['mkv', 'mkvmerge'], ('srt:1', 'ass:2', 'pgs:3', 'srt:4')),
    ('v23_b0_g250', ['aac_48'], 600, ['mkv', 'mkvmerge'], ('srt:5', 'ass:6', 'pgs:7', 'pgs:8')),
    ('v25_b3_g250', ['ac3_48'], 60, ['mp4'], ('srt:1', 'ass:2', 'srt:4')),
    ('v23_b0_g250', ['aac_48'], 600, ['mp4'], ('srt:5', 'ass:6')),
    # Text as people's files have it, in Matroska (the events are those of
    # the plain files, which the MP4 cases above take): UTF-16, CR line ends,
    # blank lines before the first event; a negative start, which ffmpeg
    # keeps (mkvmerge moves the event to 0 with a warning; ffmpeg's MP4
    # writes one empty sample less, which the model does not know).
    ('v25_b0_g50', ['aac_48'], 60, ['mkv', 'mkvmerge'],
     ('srt16le:9', 'ass16be:10', 'srtcr:11', 'srtblank:12')),
    ('v25_b0_g50', ['aac_48'], 60, ['mkv'], ('srtneg:13',)),
]
QUICK_MAX_SECONDS = 600
# The goals for the mean |error| of the overhead, about twice what the models
# reach. MP4 with B-frames has its own: its ctts holds about 1.4 entries per
# B frame, and how many frames x264 makes B frames no input says (a quarter
# to a half in these clips).
# WebM is ffmpeg's Matroska muxer: its goal.
MEAN_GOAL = {'avi': 0.0005, 'mkv': 0.003, 'mkvmerge': 0.005, 'mp4': 0.0005, 'mp4+B': 0.04,
             'webm': 0.003}
GROUPS = ['avi', 'mkv', 'mkvmerge', 'mp4', 'mp4+B', 'webm']
# The goals for each part measured in the file, its mean |error| over the
# real overhead, about twice what the models reach. EXACT for the parts the
# models count to the byte: stsz is exact but for a frame more or less by
# rate, and so is libx265's sdtp; mkvmerge's UIDs are random, 8 bytes but one in 256 of 7, and its
# chapters' times in the file are not spread as evenly as the model's.
EXACT = 1e-7
PART_GOAL = {
    ('avi', 'headers'): 0.000015, ('avi', 'chunk_headers'): 0.0001, ('avi', 'padding'): 0.00015,
    ('avi', 'idx1'): 0.00016, ('avi', 'opendml'): EXACT,
    ('mkv', 'headers'): 0.00036, ('mkv', 'blocks'): 0.0015, ('mkv', 'clusters'): 0.0015,
    ('mkv', 'cues'): 0.0009, ('mkv', 'attachments'): EXACT, ('mkv', 'chapters'): EXACT,
    ('mkvmerge', 'headers'): 0.0003, ('mkvmerge', 'blocks'): 0.0045,
    ('mkvmerge', 'clusters'): 0.0017, ('mkvmerge', 'cues'): 0.00015,
    ('mkvmerge', 'attachments'): 0.00005, ('mkvmerge', 'chapters'): 0.00005,
    ('mp4', 'headers'): 0.00015, ('mp4', 'stts'): 0.00025, ('mp4', 'stsz'): 0.00005,
    # mov_text's chunks cut the others' as ffmpeg interleaves them (see the
    # uncertainty of the empty samples): twice the 0.013 % they reach.
    ('mp4', 'chunks'): 0.00025, ('mp4', 'stss'): EXACT, ('mp4', 'ctts'): EXACT,
    ('mp4', 'chapters'): EXACT,
    ('mp4+B', 'headers'): 0.00005, ('mp4+B', 'stts'): 0.00011, ('mp4+B', 'stsz'): 0.00005,
    ('mp4+B', 'chunks'): 0.0024, ('mp4+B', 'stss'): EXACT, ('mp4+B', 'ctts'): 0.05,
    ('mp4+B', 'chapters'): EXACT,
    ('mp4', 'sdtp'): 0.00005, ('mp4+B', 'sdtp'): 0.00005,
    ('webm', 'headers'): 0.0001, ('webm', 'blocks'): 0.003, ('webm', 'clusters'): 0.0013,
    ('webm', 'cues'): 0.001,
    # The subtitles' payload: exact but for mkvmerge's zlib, counted as
    # stored, which compresses PGS by what no input tells (0.56 % of the
    # overhead here, where the pictures are random). The cues above hold a
    # cue point per subtitle block.
    ('mkv', 'subtitles'): 0.00001, ('mkvmerge', 'subtitles'): 0.012,
    ('mp4', 'subtitles'): 0.00001, ('mp4+B', 'subtitles'): 0.00001,
}


def fmt_of(audio):
    return sources.AUDIO_BY_NAME[audio][1]


def takes(muxer, video, audios, subtitles=()):
    formats = {fmt_of(a) for a in audios} | {s.split(':')[0] for s in subtitles}
    if muxer == 'webm':
        # ffmpeg's WebM takes VP8, VP9 or AV1, and Opus or Vorbis (and
        # WebVTT subtitles, which the cases have none of)
        return sources.video_format(video) in ('vp9', 'av1') and formats <= {'opus'}
    if muxer == 'avi' and subtitles:
        return False  # AVI has no subtitle stream
    if muxer == 'mp4' and 'pgs' in formats:
        return False  # ffmpeg's MP4 muxer takes text only, as mov_text
    if muxer == 'avi' and 'opus' in formats:
        return False  # ffmpeg's AVI muxer has no tag for Opus
    if muxer == 'mp4' and 'flac' in formats:
        return False  # ffmpeg 5.1 calls FLAC in MP4 experimental
    return True


def probe_packets(path):
    """Per stream: packet count, bytes, keyframes; cached beside the file."""
    cache = path + '.probe.json'
    if os.path.exists(cache) and os.path.getmtime(cache) >= os.path.getmtime(path):
        with open(cache) as f:
            return json.load(f)
    out = subprocess.run(['ffprobe', '-v', 'error', '-show_entries',
                          'packet=stream_index,size,flags', '-of', 'csv=p=0', path],
                         check=True, capture_output=True, text=True).stdout
    streams = {}
    for line in out.splitlines():
        parts = line.split(',')
        if len(parts) < 3 or not parts[1]:
            continue
        s = streams.setdefault(parts[0], [0, 0, 0])
        s[0] += 1
        s[1] += int(parts[1])
        s[2] += 'K' in parts[2]
    # Written whole under another name first: a case running at once may read it.
    part = f'{cache}.{os.getpid()}'
    with open(part, 'w') as f:
        json.dump(streams, f)
    os.replace(part, cache)
    return streams


def mux(muxer, video, audios, out, extras, faststart=False, subtitles=()):
    """video: the clip and how often it repeats (ffmpeg loops it as it reads;
    mkvmerge gets the long stream as a file); extras: the attached files and
    their MIME types, and the chapter files for ffmpeg and mkvmerge."""
    clip, loops, long_video = video
    if muxer == 'mkvmerge':
        args = [a for path, _ in extras['attached'] for a in ('--attach-file', path)]
        if extras['chapters']:
            args += ['--chapters', extras['chapters'][1]]
        sources.run(['mkvmerge', '-q', '-o', out, *args, long_video(), *audios, *subtitles])
        return
    args = ['-stream_loop', str(loops - 1), '-i', clip]
    for a in [*audios, *subtitles]:
        args += ['-i', a]
    if extras['chapters']:
        args += ['-i', extras['chapters'][0], '-map_chapters',
                 str(len(audios) + len(subtitles) + 1)]
    args += ['-map', '0:v']
    for i in range(len(audios)):
        args += ['-map', f'{i + 1}:a']
    for i in range(len(subtitles)):
        args += ['-map', f'{len(audios) + i + 1}:s']
    for k, (path, mime) in enumerate(extras['attached']):
        args += ['-attach', path, f'-metadata:s:t:{k}', f'mimetype={mime}']
    args += ['-c', 'copy']
    if muxer == 'mp4' and subtitles:
        args += ['-c:s', 'mov_text']  # the only subtitles ffmpeg's MP4 takes
    if muxer == 'avi':
        args += ['-r:v', probe_fps(clip)]
    if faststart:
        args += ['-movflags', '+faststart']
    sources.ffmpeg(*args, out)


def probe_fps(video):
    return subprocess.run(['ffprobe', '-v', 'error', '-select_streams', 'v', '-show_entries',
                           'stream=r_frame_rate', '-of', 'csv=p=0', video],
                          check=True, capture_output=True, text=True).stdout.strip()


def encoder_kbps(name):
    options = sources.AUDIO_BY_NAME[name][4]
    return options[options.index('-b:a') + 1].rstrip('k')


def groups_of(audios, streams, by_rate, by_size):
    """The audio tracks as the calculation takes them: the tracks of the
    first clip in group A, of the second in B, each further one a track
    added beside the groups (as --add-audio adds it); by rate, the encoder's
    kbps and no frames; by size, the bytes and no frames."""
    groups = []
    for name in audios:
        stream = streams[name]
        for g in groups[:2]:
            if g['name'] == name:
                g['tracks'] += 1
                break
        else:
            groups.append({'name': name, 'tracks': 1, 'format': fmt_of(name),
                           'rate': sources.AUDIO_BY_NAME[name][2],
                           'bytes': stream['bytes'], 'frames': stream['frames'], 'by_size': by_size,
                           'kbps': encoder_kbps(name) if by_rate else None})
    return groups


def predict(tool, rows):
    lines = []
    for r in rows:
        g = r['groups'] + [{'tracks': 0, 'format': 'ac3', 'rate': 48000, 'bytes': 0, 'frames': 0}] * 2
        fields = [r['muxer'], r.get('vcodec', 'h264'), r['fps'], r['frames'], r['keyint'], r['bframes'], r['video_bytes']]
        for k in range(2):
            by_rate, by_size = g[k].get('kbps'), g[k].get('by_size')
            fields += [g[k]['tracks'], g[k]['format'], g[k]['rate'],
                       by_rate + 'k' if by_rate else g[k]['bytes'] // 1024 * 1024 if by_size
                       else g[k]['bytes'],
                       0 if by_rate or by_size else g[k]['frames']]
        added = r['groups'][2:]
        fields.append(len(added) + len(r.get('subtitles', [])))
        for a in added:
            by_rate = a.get('kbps')
            fields += [a['format'], a['rate'], by_rate + 'k' if by_rate else a['bytes'],
                       0 if by_rate or a.get('by_size') else a['frames']]
        for path in r.get('subtitles', []):
            fields += ['subtitle', path, 0, 0]
        fields.append(len(r['attached']))
        for name, mime, size in r['attached']:
            fields += [len(name), len(mime), size]
        fields.append(r['chapters'])
        lines.append(' '.join(str(x) for x in fields))
    out = subprocess.run([tool], input='\n'.join(lines) + '\n', check=True,
                         capture_output=True, text=True).stdout.splitlines()
    for r, line in zip(rows, out):
        words = line.split()
        r['model_bytes'] = float(words[0])
        parts = {name: float(value) for name, value in (w.split('=') for w in words[1:])}
        # The subtitles' payload as the model stores them: a part of the
        # file, not of the overhead.
        r['model_payload'] = {k.split(':')[1]: v for k, v in parts.items() if k.startswith('payload:')}
        r['parts'] = {k: v for k, v in parts.items() if not k.startswith('payload:')}


def dialog_overhead(r):
    """The dialog's model with its 24 bytes per frame switched on: 24 bytes
    per video frame, and per audio track one chunk per frame (36 bytes under
    MP3-VBR, else 24)."""
    per_frame = 24 + sum(g['tracks'] * (36 if g['format'] == 'mp3-vbr' else 24)
                         for g in r['groups'])
    return per_frame * r['frames']


def audio_frames(r):
    return sum(g['tracks'] * g['frames'] for g in r['groups'])


RULES = [
    ('24 B/frame + 40 B/audio frame', ['avi'], lambda r: 24 * r['frames'] + 40 * audio_frames(r)),
    ('4.3 B/frame', ['mp4'], lambda r: 4.3 * r['frames']),
    ('10.4 B/frame', ['mp4'], lambda r: 10.4 * r['frames']),
    ('13 B/frame', ['mkv', 'mkvmerge'], lambda r: 13 * r['frames']),
    ('4 B/frame', ['mkv', 'mkvmerge'], lambda r: 4 * r['frames']),
    ('6 B/frame', MUXERS, lambda r: 6 * r['frames']),
    ('1 % of the file', MUXERS, lambda r: 0.01 * r['real_bytes']),
]


# The case that forked workers run: they inherit it, so it need not be pickled.
_measure_case = None


def _run_case(case):
    return _measure_case(case)


# Two font files: their first bytes as the formats begin, so that mkvmerge
# finds their types, and bytes of a fixed seed.
FONTS = [('Sans-Regular.ttf', b'\x00\x01\x00\x00', 61440, 'font/ttf'),
         ('Sans-Bold.otf', b'OTTO', 23117, 'font/otf')]


def make_fonts(cache):
    paths = []
    for name, magic, size, mime in FONTS:
        path = os.path.join(cache, name)
        if not os.path.exists(path):
            # Cases run at once: each writes its own copy, then renames it.
            part = f'{path}.{os.getpid()}.part'
            with open(part, 'wb') as f:
                f.write(magic + random.Random(size).randbytes(size - len(magic)))
            os.replace(part, path)
        paths.append((path, mime))
    return paths


def chapter_files(scratch, count, seconds):
    """The chapters as an ffmpeg metadata file and as mkvmerge's simple
    chapter file, over the video, each of its own length: one millisecond
    longer than the one before, the last to the end."""
    total = seconds * 1000
    base = (total - count * (count - 1) // 2) // count
    starts = [i * base + i * (i - 1) // 2 for i in range(count)] + [total]
    ffmeta, simple = os.path.join(scratch, 'chapters.txt'), os.path.join(scratch, 'chapters.ogm')
    with open(ffmeta, 'w') as f:
        f.write(';FFMETADATA1\n')
        for i in range(count):
            f.write(f'[CHAPTER]\nTIMEBASE=1/1000\nSTART={starts[i]}\nEND={starts[i + 1]}\n'
                    f'title=Chapter {i + 1:02d}\n')
    with open(simple, 'w') as f:
        for i in range(count):
            ms = starts[i]
            f.write(f'CHAPTER{i + 1:02d}={ms // 3600000:02d}:{ms // 60000 % 60:02d}:'
                    f'{ms // 1000 % 60:02d}.{ms % 1000:03d}\nCHAPTER{i + 1:02d}NAME=Chapter {i + 1:02d}\n')
    return ffmeta, simple


def measure(work, quick):
    cache = os.path.join(work, 'sources')
    os.makedirs(cache, exist_ok=True)

    # The rows of one case, muxed in a scratch folder of its own.
    def one_case(numbered):
        number, (video_name, audios, seconds, only, *options) = numbered
        scratch = os.path.join(work, 'scratch', str(number))
        os.makedirs(scratch, exist_ok=True)
        rows = []
        subtitle_names = next((e for e in options if isinstance(e, tuple)), ())
        muxers = [m for m in (only or MUXERS) if takes(m, video_name, audios, subtitle_names)]
        subtitles = []
        for name in subtitle_names:
            kind, seed = name.split(':')
            path = os.path.join(cache, f'{kind}_{seed}_{seconds}.{subtitle_files.EXTENSIONS[kind]}')
            if not os.path.exists(path):
                # Cases run at once: each writes its own, and the first in place wins.
                part = f'{path}.{os.getpid()}.part'
                subtitle_files.WRITERS[kind](part, seconds, int(seed))
                os.replace(part, path)
            subtitles.append(path)
        # Long videos repeat the clip: ffmpeg loops it, so only mkvmerge needs
        # the long file; the audio is small and made whole.
        loops = max(1, seconds // sources.CLIP_SECONDS)

        def video_of(ext):
            clip = sources.video_clip(cache, video_name, ext)
            if seconds < sources.CLIP_SECONDS:
                clip = sources.long_stream(cache, scratch, clip, seconds)
            made = []

            def long_video():
                if not made:
                    made.append(sources.long_stream(cache, scratch, clip, seconds))
                return made[0]
            return (clip, loops, long_video), [n * loops for n in probe_packets(clip)['0']]
        # mkvmerge takes HEVC as libx265 writes it on its own.
        videos = {'mp4': video_of('mp4')}
        if 'mkvmerge' in muxers and sources.video_format(video_name) == 'hevc':
            videos['hevc'] = video_of('hevc')
        audio_files = [sources.long_stream(cache, scratch, sources.audio_clip(cache, a), seconds)
                       for a in audios]
        streams = {}
        for name, path in zip(audios, audio_files):
            p = probe_packets(path)['0']
            streams[name] = {'bytes': p[1], 'frames': p[0], 'path': path}
        _, fps, bframes, _, _ = sources.VIDEO_BY_NAME[video_name][:5]
        chapters = next((o for o in options if isinstance(o, Chapters)), 0)
        extras = {'attached': make_fonts(cache) if ATTACH in options else [],
                  'chapters': chapter_files(scratch, chapters, seconds) if chapters else None}
        for muxer in muxers:
            video, vprobe = videos['hevc' if muxer == 'mkvmerge' and 'hevc' in videos else 'mp4']
            out = os.path.join(scratch, 'out.' + ('mkv' if muxer == 'mkvmerge' else muxer))
            mux(muxer, video, audio_files, out, extras, subtitles=subtitles)
            real = os.path.getsize(out)
            with open(out, 'rb') as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as d:
                real_parts = file_parts.measure(muxer, d)
            os.remove(out)
            # The moov moved to the front has the same size.
            faststart = None
            if muxer == 'mp4' and seconds <= sources.CLIP_SECONDS:
                mux(muxer, video, audio_files, out, extras, faststart=True, subtitles=subtitles)
                faststart = os.path.getsize(out)
                os.remove(out)
            groups = groups_of(audios, streams, BY_RATE in options, BY_SIZE in options)
            num, den = (fps.split('/') + ['1'])[:2]
            rows.append({
                'muxer': muxer, 'vcodec': sources.video_format(video_name), 'video': video_name,
                'audio': '+'.join(audios + (['2 fonts'] if ATTACH in options else []) +
                                  ([f'{chapters} ch'] if chapters else [])) or '-',
                'seconds': seconds, 'fps': float(num) / float(den), 'frames': vprobe[0],
                'keyint': vprobe[0] / vprobe[2], 'bframes': bframes, 'video_bytes': vprobe[1],
                'groups': groups, 'real_bytes': real, 'faststart_bytes': faststart,
                'real_parts': real_parts, 'chapters': int(chapters),
                'attached': [(os.path.basename(path), mime, os.path.getsize(path))
                             for path, mime in extras['attached']],
                'subtitles': subtitles, 'subtitle_names': list(subtitle_names),
                'within': next((o for o in options if isinstance(o, Within)), None),
            })
        shutil.rmtree(scratch, ignore_errors=True)
        return rows

    # The cases are independent processes of ffmpeg and mkvmerge, and the
    # measuring of files in Python: they run at once, the longest first, in
    # processes of their own.
    global _measure_case
    _measure_case = one_case
    cases = sorted((numbered for numbered in enumerate(CASES)
                    if not (quick and numbered[1][2] > QUICK_MAX_SECONDS)),
                   key=lambda numbered: -numbered[1][2])
    with concurrent.futures.ProcessPoolExecutor(
            os.cpu_count(), mp_context=multiprocessing.get_context('fork')) as pool:
        done = dict(zip((number for number, _ in cases), pool.map(_run_case, cases)))
    shutil.rmtree(os.path.join(work, 'scratch'), ignore_errors=True)
    return [row for number in sorted(done) for row in done[number]]


def goal_group(r):
    """MP4 with B-frames has its own goal: its ctts follows the encoder."""
    return 'mp4+B' if r['muxer'] == 'mp4' and r['bframes'] > 0 else r['muxer']


def model_part(r, name):
    """A part of the model as the file's parts measure it: the headers, the
    rest, with the model's parts that the file does not measure on their own
    (mkvmerge's parameter sets in the frames); the subtitles' payload as the
    model stores it."""
    if name in r.get('model_payload', {}):
        return r['model_payload'][name]
    if name != 'headers':
        return r['parts'][name]
    return sum(bytes for part, bytes in r['parts'].items()
               if part == 'headers' or part not in r['real_parts'])


def report(rows):
    failed = False
    print(f"{'muxer':9} {'video':15} {'audio':17} {'s':>5} {'file B':>11} {'real ovh':>9} "
          f"{'model':>9} {'err %':>7} {'miss B':>7} {'allow B':>7} {'dialog %':>8}")
    for r in rows:
        # The subtitles' payload as the file holds it.
        r['payload'] = (r['video_bytes'] + sum(g['tracks'] * g['bytes'] for g in r['groups']) +
                        sum(size for _, _, size in r['attached']) +
                        r['real_parts'].get('subtitles', 0))
        r['real_ovh'] = r['real_bytes'] - r['payload']
        # The headers: what no other part measured names (the subtitles'
        # part is payload).
        r['real_parts']['headers'] = r['real_ovh'] - sum(
            bytes for name, bytes in r['real_parts'].items() if name not in ('headers', 'subtitles'))
        # The parts' sum: a track given by its rate has the model's payload,
        # not the file's.
        r['model_ovh'] = sum(r['parts'].values())
        r['err'] = (r['model_ovh'] - r['real_ovh']) / r['real_ovh']
        r['miss'] = r['model_ovh'] - r['real_ovh']
        r['allow'] = max(4096, 0.0002 * r['real_bytes'])
        r['dialog'] = (dialog_overhead(r) - r['real_ovh']) / r['real_ovh']
        bad = r['seconds'] >= 60 and abs(r['miss']) > r['allow']
        bad |= r.get('within') is not None and abs(r['err']) > r['within']
        moved = r.get('faststart_bytes')
        if moved is not None and moved != r['real_bytes']:
            print(f"{r['muxer']} {r['video']} {r['audio']}: +faststart makes {moved} bytes")
            bad = True
        failed |= bad
        by_rate = (' rate' if any(g.get('kbps') for g in r['groups']) else
                   ' size' if any(g.get('by_size') for g in r['groups']) else '')
        audio = r['audio'] + ''.join('+' + s.split(':')[0] for s in r.get('subtitle_names', []))
        print(f"{r['muxer']:9} {r['video']:15} {audio:17} {r['seconds']:5} "
              f"{r['real_bytes']:11} {r['real_ovh']:9} {r['model_ovh']:9.0f} "
              f"{100 * r['err']:7.2f} {r['miss']:7.0f} {r['allow']:7.0f} "
              f"{100 * r['dialog']:8.1f}{by_rate}{'  MISS' if bad else ''}")
    print()
    header = f"{'mean |error| of the overhead':32}" + ''.join(f'{m:>10}' for m in GROUPS)
    print(header)
    models = [('our model', MUXERS, lambda r: r['model_ovh']),
              ('dialog (24 B/frame on)', MUXERS, dialog_overhead)] + RULES
    for label, applies, f in models:
        cells = ''
        for m in GROUPS:
            mine = [r for r in rows if goal_group(r) == m]
            if m.split('+')[0] not in applies or not mine:
                cells += f"{'':>10}"
                continue
            mean = sum(abs((f(r) - r['real_ovh']) / r['real_ovh']) for r in mine) / len(mine)
            cells += f'{100 * mean:9.3f}%'
            if label == 'our model' and mean > MEAN_GOAL[m]:
                failed = True
        print(f'{label:32}{cells}')
    print()
    # Each part the file shows, on its own: mean |model - real| over the real
    # overhead.
    print(f"{'mean |error| of a part':32}" + ''.join(f'{m:>10}' for m in GROUPS))
    names = sorted({name for r in rows for name in r.get('real_parts', {})})
    for name in names:
        cells = ''
        for m in GROUPS:
            mine = [r for r in rows if goal_group(r) == m and name in r.get('real_parts', {})]
            if not mine:
                cells += f"{'':>10}"
                continue
            mean = sum(abs(model_part(r, name) - r['real_parts'][name]) / r['real_ovh']
                       for r in mine) / len(mine)
            goal = PART_GOAL.get((m, name))
            over = goal is not None and mean > goal
            failed |= over
            cells += f"{100 * mean:8.3f}%{'!' if over else ' '}"
        print(f'{name:32}{cells}')
    return failed


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    tool, work, options = sys.argv[1], sys.argv[2], sys.argv[3:]
    saved = os.path.join(work, 'cases.json')
    if '--replay' in options:
        with open(saved) as f:
            rows = json.load(f)
    else:
        rows = measure(work, '--quick' in options)
        with open(saved, 'w') as f:
            json.dump(rows, f, indent=1)
    only = [o[len('--only='):] for o in options if o.startswith('--only=')]
    if only:
        rows = [r for r in rows if r['muxer'] in only[0].split(',')]
    predict(tool, rows)
    return 1 if report(rows) else 0


if __name__ == '__main__':
    sys.exit(main())
