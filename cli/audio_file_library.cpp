// An audio file that the frame reader does not take (a track in an .mka,
// .mp4 or .m4a file, a .wav), read through FFmpeg's libraries where the
// build has them: its first audio stream, as the demuxer passes its packets
// to a stream copy.
#include "cli/request.h"

#include <stdio.h>
#include <string.h>

#include "core/audio_formats.h"
#include "core/containers/copied_codecs.h"
#include "source/probe.h"

// Lives as long as the run, beside the source's.
static SourceInfo g_file;

// The raw streams that the frame reader takes itself, saying where each is
// damaged, as FFmpeg's demuxers name them.
static const char *const RAW_DEMUXERS[] = {"ac3", "eac3", "aac", "mp3", "flac", "ogg"};

LibraryAudio ReadAudioThroughLibraries(const char *path, AudioStreamInfo *info, char *reason,
                                       int size)
{
    if (!ProbeSource(path, &g_file, 0, 0) || g_file.certainty <= SOURCE_GUESS_CERTAINTY)
        return LIBRARY_AUDIO_UNREAD;
    for (const char *raw : RAW_DEMUXERS)
        if (strcmp(g_file.demuxer, raw) == 0)
            return LIBRARY_AUDIO_UNREAD;
    int rows = g_file.streamCount < SOURCE_STREAMS_MAX ? g_file.streamCount : SOURCE_STREAMS_MAX;
    const SourceStream *audio = 0;
    for (int i = 0; i < rows && !audio; ++i)
        if (g_file.streams[i].kind == SOURCE_AUDIO)
            audio = &g_file.streams[i];
    if (!audio || audio->packets == 0) {
        snprintf(reason, size, "no audio stream");
        return LIBRARY_AUDIO_REFUSED;
    }
    int format = CopiedFormat(audio->codec);
    if (format == FORMAT_COPIED) {
        snprintf(reason, size,
                 "its first audio stream is %.32s, no format of a group: keep it with --source "
                 "and --keep",
                 audio->codec);
        return LIBRARY_AUDIO_REFUSED;
    }
    memset(info, 0, sizeof *info);
    info->format = format;
    info->sampleRate = audio->sampleRate;
    info->frames = (double)audio->packets;
    info->frameBytes = (double)audio->bytes;
    info->adtsBytes = (double)audio->adtsBytes;
    // Frames of varying length (FLAC) by the stream's own length.
    info->frameSamples = audio->seconds > 0 ? audio->seconds * audio->sampleRate / info->frames
                                            : AudioFrameSamples(format, audio->sampleRate);
    return LIBRARY_AUDIO_TAKEN;
}
