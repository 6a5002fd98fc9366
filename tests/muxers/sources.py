"""Generated sources for the muxer check: 60-second clips made once and kept
in the build tree, and long streams made from them by stream copies."""
import contextlib
import fcntl
import os
import subprocess

CLIP_SECONDS = 60


def run(args):
    subprocess.run(args, check=True, stdin=subprocess.DEVNULL)


def ffmpeg(*args):
    run(['ffmpeg', '-nostdin', '-v', 'error', '-y', *args])


# (name, fps, B-frames, keyframe interval, kbps, and optionally the video
# format): 480x270 pictures with noise at real rates, libx264 veryfast as
# people encode; the other formats at 320x180 with motion and scene cuts,
# each with its usual encoder at a fast setting.
VIDEO = [
    ('v25_b3_g250', '25', 3, 250, 1000),
    ('v25_b0_g50', '25', 0, 50, 2500),
    ('v23_b3_g50', '24000/1001', 3, 50, 1500),
    ('v23_b0_g250', '24000/1001', 0, 250, 600),
    ('v59_b3_g250', '60000/1001', 3, 250, 3000),
    ('v59_b0_g50', '60000/1001', 0, 50, 1200),
    ('v25_b3_g250_hi', '25', 3, 250, 6000),
    ('hevc25_b3_g250', '25', 3, 250, 800, 'hevc'),
    ('hevc23_b0_g50', '24000/1001', 0, 50, 600, 'hevc'),
    ('vp9_25_g250', '25', 0, 250, 800, 'vp9'),
    ('av1_30_g250', '30', 0, 250, 700, 'av1'),
]
# Each video format's encoder as people run it, fast.
ENCODERS = {
    'h264': lambda keyint, bframes: ['-c:v', 'libx264', '-preset', 'veryfast', '-g', str(keyint),
                                     '-bf', str(bframes)],
    'hevc': lambda keyint, bframes: ['-c:v', 'libx265', '-preset', 'veryfast', '-g', str(keyint),
                                     '-bf', str(bframes), '-x265-params', 'log-level=error'],
    'vp9': lambda keyint, _: ['-c:v', 'libvpx-vp9', '-deadline', 'realtime', '-cpu-used', '8',
                              '-g', str(keyint)],
    'av1': lambda keyint, _: ['-c:v', 'libsvtav1', '-preset', '12', '-g', str(keyint),
                              '-svtav1-params', 'verbosity=0'],
}
# Motion and a scene cut every 2.3 s: two moving pictures in turn.
SCENES = ("testsrc2=s=320x180:r={fps}[a];mandelbrot=s=320x180:r={fps},hue=H=t[b];"
          "[a][b]blend=all_expr='if(lt(mod(T\\,4.7)\\,2.3)\\,A\\,B)',noise=alls=8:allf=t[out0]")

# (name, format, sample rate, file, encoder options): the containers people
# take audio from: AC3, E-AC3 and MP3 raw, AAC in .m4a, Opus in Ogg, FLAC.
AUDIO = [
    ('ac3_48', 'ac3', 48000, 'ac3', ['-c:a', 'ac3', '-b:a', '192k']),
    ('ac3_44', 'ac3', 44100, 'ac3', ['-c:a', 'ac3', '-b:a', '384k']),
    ('eac3_48', 'eac3', 48000, 'eac3', ['-c:a', 'eac3', '-b:a', '256k']),
    ('mp3_44', 'mp3-cbr', 44100, 'mp3', ['-c:a', 'libmp3lame', '-b:a', '128k']),
    ('mp3_48', 'mp3-cbr', 48000, 'mp3', ['-c:a', 'libmp3lame', '-b:a', '192k']),
    ('mp3v_44', 'mp3-vbr', 44100, 'mp3', ['-c:a', 'libmp3lame', '-q:a', '2']),
    ('aac_48', 'aac', 48000, 'm4a', ['-c:a', 'aac', '-b:a', '128k']),
    ('aac_44', 'aac', 44100, 'm4a', ['-c:a', 'aac', '-b:a', '96k']),
    ('opus_48', 'opus', 48000, 'opus', ['-c:a', 'libopus', '-b:a', '96k']),
    ('flac_44', 'flac', 44100, 'flac', ['-c:a', 'flac']),
    ('ac3_48_384', 'ac3', 48000, 'ac3', ['-c:a', 'ac3', '-b:a', '384k']),
    ('eac3_44', 'eac3', 44100, 'eac3', ['-c:a', 'eac3', '-b:a', '192k']),
    ('mp3_48_160', 'mp3-cbr', 48000, 'mp3', ['-c:a', 'libmp3lame', '-b:a', '160k']),
    ('opus_48_192', 'opus', 48000, 'opus', ['-c:a', 'libopus', '-b:a', '192k']),
]
AUDIO_BY_NAME = {a[0]: a for a in AUDIO}
VIDEO_BY_NAME = {v[0]: v for v in VIDEO}


def video_format(name):
    return (VIDEO_BY_NAME[name][5:] or ('h264',))[0]


@contextlib.contextmanager
def making(path):
    """Held while a file is looked for and made: cases that run at once in
    other processes and want the same file wait, then find it whole."""
    with open(path + '.lock', 'w') as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield


def video_clip(cache, name, ext='mp4'):
    """The clip in an MP4, or as the encoder writes a stream of its own
    (ext 'hevc': libx265's parameter sets in its frames)."""
    _, fps, bframes, keyint, kbps = VIDEO_BY_NAME[name][:5]
    codec = video_format(name)
    path = os.path.join(cache, f'{name}.{ext}')
    with making(path):
        if os.path.exists(path):
            return path
        picture = (f'testsrc2=s=480x270:r={fps},noise=alls=20:allf=t' if codec == 'h264'
                   else SCENES.format(fps=fps))
        ffmpeg('-f', 'lavfi', '-i', picture, '-t', str(CLIP_SECONDS),
               *ENCODERS[codec](keyint, bframes), '-b:v', f'{kbps}k', '-threads', '4',
               f'{path}.part.{ext}')
        os.rename(f'{path}.part.{ext}', path)
    return path


def audio_clip(cache, name):
    _, _, rate, ext, options = AUDIO_BY_NAME[name]
    path = os.path.join(cache, f'{name}.{ext}')
    with making(path):
        if os.path.exists(path):
            return path
        amplitude = '0.02' if ext == 'flac' else '0.1'
        # A fixed seed: the same noise, and so the same frames, on every run.
        ffmpeg('-f', 'lavfi', '-i',
               f'anoisesrc=r={rate}:a={amplitude}:seed=1,aformat=channel_layouts=stereo',
               '-t', str(CLIP_SECONDS), *options, path + '.part.' + ext)
        os.rename(path + '.part.' + ext, path)
    return path


def long_stream(cache, scratch, clip, seconds):
    """The clip repeated or cut to this many seconds by stream copy, in the
    clip's own container."""
    if seconds == CLIP_SECONDS:
        return clip
    base, ext = os.path.splitext(os.path.basename(clip))
    path = os.path.join(scratch if seconds > CLIP_SECONDS else cache, f'{base}_{seconds}{ext}')
    with making(path):
        if os.path.exists(path):
            return path
        if seconds < CLIP_SECONDS:
            ffmpeg('-i', clip, '-map', '0', '-c', 'copy', '-t', str(seconds), path)
        else:
            # FLAC frames number themselves: copies would repeat the numbers.
            codec = 'flac' if ext == '.flac' else 'copy'
            loops = seconds // CLIP_SECONDS
            ffmpeg('-stream_loop', str(loops - 1), '-i', clip, '-map', '0', '-c', codec, path)
    return path
