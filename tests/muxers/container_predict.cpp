// Reads muxed files' streams, one a line, and prints the file size the
// container model predicts for their real payload, and its parts:
//   MUXER VCODEC FPS FRAMES KEYINT BFRAMES VIDEO_BYTES
//   then for groups A and B: TRACKS FORMAT SAMPLE_RATE BYTES_PER_TRACK FRAMES
//   then ADDED and as many tracks added beside the groups, as --add-audio
//   adds them: FORMAT SAMPLE_RATE BYTES FRAMES, or as --add-file adds a
//   subtitle file: subtitle PATH 0 0
//   then ATTACHED and as many attached files: NAME_BYTES MIME_BYTES BYTES
//   then CHAPTERS
// After the parts, payload:subtitles= gives the subtitles' payload as the
// model stores them.
// BYTES_PER_TRACK (BYTES) written as KBPS and k (384k) gives the track by its
// rate instead, as --a-kbps and --add-audio do, its frames unknown (FRAMES 0).
// MUXER is avi, mkv, mkvmerge, mp4 or webm; VCODEC as --vcodec names it,
// FORMAT as --a-format.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/calculation.h"
#include "core/containers/container_registry.h"
#include "core/containers/subtitle_track.h"
#include "core/readers/subtitle_stream.h"

static int FormatIndex(const char *name)
{
    for (int i = 0; i < CONTAINER_FORMAT_COUNT; ++i)
        if (strcmp(name, FORMAT_NAMES[i]) == 0)
            return i;
    return -1;
}

static long ReadAt(void *file, unsigned long long offset, unsigned char *buffer, long count)
{
    if (fseek((FILE *)file, (long)offset, SEEK_SET) != 0)
        return -1;
    return (long)fread(buffer, 1, count, (FILE *)file);
}

// A subtitle file's stream, as the muxer stores it.
static bool ReadSubtitles(const char *path, const char *muxer, StreamSettings *stream)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return false;
    fseek(file, 0, SEEK_END);
    unsigned long long bytes = (unsigned long long)ftell(file);
    stream->kind = STREAM_SUBTITLE;
    stream->subtitle = NewSubtitleTrack(SubtitleFormatOf(ReadAt, file, bytes));
    SubtitleStreamInfo info =
        ReadSubtitleStream(ReadAt, file, bytes, AddSubtitleEventTo, &stream->subtitle);
    fclose(file);
    FinishSubtitleTrack(&stream->subtitle, info);
    bool movText = strcmp(muxer, "mp4") == 0;
    stream->format = info.format;
    stream->frames = movText ? stream->subtitle.movSamples : stream->subtitle.events;
    stream->payloadBytes = SubtitleStoredBytes(
        stream->subtitle, movText, strcmp(muxer, "mkvmerge") == 0 ? FORM_MKVMERGE : FORM_FFMPEG);
    return info.format >= 0;
}

static int VideoFormatIndex(const char *name)
{
    for (int i = 0; i < VIDEO_FORMAT_COUNT; ++i)
        if (strcmp(name, VIDEO_FORMAT_NAMES[i]) == 0)
            return i;
    return -1;
}

static const ContainerModel *ModelNamed(const char *name)
{
    const ContainerRecord *record =
        strcmp(name, "mkvmerge") == 0 ? FindContainer(CONTAINER_MKV, MUXER_MKVMERGE) : 0;
    for (int c = 0; c < CONTAINER_KINDS && !record; ++c)
        if (strcmp(name, CONTAINER_NAMES[c]) == 0)
            record = FindContainer((ContainerKind)c, MUXER_FFMPEG);
    return record ? &record->model : 0;
}

int main()
{
    char muxer[32], video[32], format[2][32], bytes[2][32];
    double fps, frames, keyint, videoBytes, rate[2], audioFrames[2];
    int bframes, tracks[2];
    while (scanf("%31s %31s %lf %lf %lf %d %lf %d %31s %lf %31s %lf %d %31s %lf %31s %lf", muxer,
                 video, &fps, &frames, &keyint, &bframes, &videoBytes, &tracks[0], format[0],
                 &rate[0], bytes[0], &audioFrames[0], &tracks[1], format[1], &rate[1], bytes[1],
                 &audioFrames[1]) == 17) {
        const ContainerModel *model = ModelNamed(muxer);
        if (!model) {
            fprintf(stderr, "container_predict: no model '%s'\n", muxer);
            return 2;
        }
        Inputs in = {};
        in.sizeSource = SIZE_TYPED;
        in.byFrames = true;
        in.frames = frames;
        in.fps = fps;
        in.container = model->overhead;
        in.containerSettings.video = VideoFormatIndex(video);
        in.containerSettings.keyint = keyint;
        in.containerSettings.bframes = bframes;
        for (int g = 0; g < 2; ++g) {
            in.audio[g].tracks = tracks[g];
            in.audio[g].format = FormatIndex(format[g]);
            in.audio[g].interleave = 1;
            char *end;
            double amount = strtod(bytes[g], &end);
            in.audio[g].bySize = *end != 'k';
            in.audio[g].rate = amount;
            in.audio[g].size = amount / 1024;
            in.containerSettings.audio[g].sampleRate = rate[g];
            in.containerSettings.audio[g].frames = audioFrames[g];
        }
        ContainerSettings &settings = in.containerSettings;
        if (scanf("%d", &settings.added) != 1 || settings.added < 0 ||
            settings.added > MAX_STREAMS) {
            fprintf(stderr, "container_predict: no count of added tracks\n");
            return 2;
        }
        double subtitleBytes = 0;
        for (int i = 0; i < settings.added; ++i) {
            StreamSettings &added = settings.addedStream[i];
            char name[32], amount[32], path[4096];
            if (scanf("%31s", name) == 1 && strcmp(name, "subtitle") == 0) {
                if (scanf("%4095s %31s %31s", path, amount, amount) != 3 ||
                    !ReadSubtitles(path, muxer, &added)) {
                    fprintf(stderr, "container_predict: no subtitles in '%s'\n", path);
                    return 2;
                }
                subtitleBytes += added.payloadBytes;
                continue;
            }
            if (scanf("%lf %31s %lf", &added.sampleRate, amount, &added.frames) != 3) {
                fprintf(stderr, "container_predict: an added track cut short\n");
                return 2;
            }
            added.kind = STREAM_AUDIO;
            added.format = FormatIndex(name);
            char *end;
            double value = strtod(amount, &end);
            if (*end == 'k')
                added.kbps = value;
            else
                added.payloadBytes = value;
        }
        int attached;
        if (scanf("%d", &attached) != 1 || attached < 0 || settings.added + attached > MAX_STREAMS) {
            fprintf(stderr, "container_predict: no count of attached files\n");
            return 2;
        }
        for (int i = 0; i < attached; ++i) {
            StreamSettings &file = settings.addedStream[settings.added++];
            file.kind = STREAM_ATTACHMENT;
            file.format = -1;
            if (scanf("%lf %lf %lf", &file.nameBytes, &file.mimeBytes, &file.payloadBytes) != 3) {
                fprintf(stderr, "container_predict: an attached file cut short\n");
                return 2;
            }
        }
        if (scanf("%d", &settings.chapters) != 1) {
            fprintf(stderr, "container_predict: no count of chapters\n");
            return 2;
        }
        double videoKbps = videoBytes / (frames / fps) / 125;
        in.typedSize = videoBytes / 1024;
        Results r = Compute(in);
        double fileKb = SizeForBitrate(in, r, videoKbps);
        OverheadParts parts = model->parts(in, videoKbps, fileKb);
        printf("%.3f", fileKb * 1024);
        for (int i = 0; i < parts.count; ++i)
            printf(" %s=%.0f", parts.part[i].name, parts.part[i].kb * 1024);
        if (subtitleBytes > 0)
            printf(" payload:subtitles=%.0f", subtitleBytes);
        printf("\n");
    }
    return 0;
}
