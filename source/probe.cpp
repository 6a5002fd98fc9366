// Source files through FFmpeg's own libraries, as its stream copy sees them:
// every stream's packets, counted from the demuxer's index where that holds
// them all, otherwise read one by one (never decoded).
#include "source/probe.h"

#include "core/containers/packet_count.h"
#include "source/libav_calls.h"

#include <stdio.h>
#include <string.h>

const bool SOURCE_READING = true;

// The libraries' functions, once the first file is read.
static const LibavCalls *g_av;

const char *SourceReadingMissing()
{
    const char *why;
    return LibavCallsLoaded(&why) ? 0 : why;
}

static void CopyTag(const AVDictionary *tags, const char *key, char *text, size_t size)
{
    const AVDictionaryEntry *entry = g_av->av_dict_get(tags, key, 0, 0);
    snprintf(text, size, "%s", entry ? entry->value : "");
}

// The tags that describe the stream itself, of fields of their own.
static bool OwnField(const char *key)
{
    static const char *const OWN[] = {"language", "title", "duration", "filename", "mimetype"};
    for (const char *own : OWN)
        if (g_av->av_strcasecmp(key, own) == 0)
            return true;
    return false;
}

static void CountTags(const AVDictionary *tags, SourceStream *row)
{
    const AVDictionaryEntry *entry = 0;
    while ((entry = g_av->av_dict_get(tags, "", entry, AV_DICT_IGNORE_SUFFIX)) != 0)
        if (!OwnField(entry->key)) {
            row->tags += 1;
            row->tagBytes += strlen(entry->key) + strlen(entry->value);
        }
}

// A packet's timestamp after the one before, counted into the runs of
// packets of one duration.
struct Timing {
    long long last, lastStep;
    int seen;
    int64_t rescaled; // for audio: the last timestamp in samples, or AV_NOPTS_VALUE
};

static void CountTiming(Timing *timing, long long at, StreamPackets *sizes)
{
    if (at == AV_NOPTS_VALUE)
        return;
    long long step = at - timing->last;
    if (timing->seen == 1 || (timing->seen > 1 && step != timing->lastStep))
        sizes->durationRuns += 1;
    timing->lastStep = step;
    timing->last = at;
    timing->seen += timing->seen < 2;
}

static SourceStreamKind KindOf(const AVStream *stream)
{
    if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
        return SOURCE_ATTACHMENT; // a cover picture: Matroska's image attachments
    switch (stream->codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        return SOURCE_VIDEO;
    case AVMEDIA_TYPE_AUDIO:
        return SOURCE_AUDIO;
    case AVMEDIA_TYPE_SUBTITLE:
        return SOURCE_SUBTITLE;
    case AVMEDIA_TYPE_ATTACHMENT:
        return SOURCE_ATTACHMENT;
    default:
        return SOURCE_DATA;
    }
}

// The first and last moments of a stream's packets, in its time base.
struct Span {
    long long start, end;
    bool seen;
};

static void Describe(const AVStream *stream, const Span &span, SourceStream *row)
{
    const AVCodecParameters *codec = stream->codecpar;
    row->index = stream->index;
    row->kind = KindOf(stream);
    snprintf(row->codec, sizeof row->codec, "%s", g_av->avcodec_get_name(codec->codec_id));
    CopyTag(stream->metadata, "language", row->language, sizeof row->language);
    CopyTag(stream->metadata, "title", row->title, sizeof row->title);
    if (!row->title[0] && row->kind == SOURCE_ATTACHMENT)
        CopyTag(stream->metadata, "filename", row->title, sizeof row->title);
    row->isDefault = (stream->disposition & AV_DISPOSITION_DEFAULT) != 0;
    row->forced = (stream->disposition & AV_DISPOSITION_FORCED) != 0;
    row->codecHeaderBytes = codec->extradata_size;
    CountTags(stream->metadata, row);
    if (codec->codec_type == AVMEDIA_TYPE_AUDIO)
        row->sampleRate = codec->sample_rate;
    if (codec->codec_type == AVMEDIA_TYPE_ATTACHMENT) {
        CopyTag(stream->metadata, "mimetype", row->mimeType, sizeof row->mimeType);
        row->bytes = (unsigned long long)codec->extradata_size; // the attached file itself
        return;
    }
    // The packets' span where they were read; the index's readers (MP4)
    // give each track's own duration.
    double base = av_q2d(stream->time_base);
    if (span.seen)
        row->seconds = (double)(span.end - span.start) * base;
    else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        row->seconds = (double)stream->duration * base;
}

// MP4 and MOV: after opening, the demuxer's index holds every sample that its
// reader would return, unless the file is fragmented (its tracks' sample
// tables empty, the samples in fragments found while reading). AVI: every
// chunk, from its idx1 or OpenDML indexes, where it has them.
static bool IndexHoldsEverything(const AVFormatContext *format)
{
    if (strcmp(format->iformat->name, "avi") == 0) {
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (g_av->avformat_index_get_entries_count(format->streams[i]) <= 0)
                return false;
        return true;
    }
    if (strncmp(format->iformat->name, "mov,", 4) != 0)
        return false;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream *stream = format->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_ATTACHMENT && stream->nb_frames <= 0)
            return false;
    }
    return true;
}

static void CountFromIndex(AVFormatContext *format, SourceInfo *info)
{
    for (unsigned i = 0; i < format->nb_streams && i < (unsigned)SOURCE_STREAMS_MAX; ++i) {
        AVStream *stream = format->streams[i];
        int entries = g_av->avformat_index_get_entries_count(stream);
        SourceStream &row = info->streams[i];
        row.packets = (unsigned long long)entries;
        Timing timing = {0, 0, 0, 0};
        for (int e = 0; e < entries; ++e) {
            const AVIndexEntry *entry = g_av->avformat_index_get_entry(stream, e);
            row.bytes += (unsigned long long)entry->size;
            CountPacket(&row.sizes, (unsigned long long)entry->size);
            CountTiming(&timing, entry->timestamp, &row.sizes);
        }
    }
}

// An ADTS header's bytes at the start of an AAC packet (MPEG-TS, raw
// streams), 0 when it has none: 7, or 9 with its CRC.
static int AdtsHeaderBytes(const AVPacket *packet)
{
    const unsigned char *data = packet->data;
    if (packet->size < 7 || data[0] != 0xFF || (data[1] & 0xF6) != 0xF0)
        return 0;
    return (data[1] & 1) ? 7 : 9;
}

// The timestamp a stream copy by ffmpeg gives the packet: audio in samples,
// its whole frames laid end to end while the source's coarser timestamps
// (Matroska's milliseconds) stay within their rounding, as ffmpeg's
// av_rescale_delta keeps them.
static long long CopiedTimestamp(const AVStream *stream, const AVPacket *packet, Timing *timing)
{
    const AVCodecParameters *codec = stream->codecpar;
    if (codec->codec_type != AVMEDIA_TYPE_AUDIO || codec->sample_rate <= 0 ||
        packet->dts == AV_NOPTS_VALUE)
        return packet->dts;
    int samples = g_av->av_get_audio_frame_duration2((AVCodecParameters *)codec, packet->size);
    if (!samples)
        samples = codec->frame_size;
    AVRational rate = {1, codec->sample_rate};
    return g_av->av_rescale_delta(stream->time_base, packet->dts, rate, samples, &timing->rescaled, rate);
}

static bool CountByReading(AVFormatContext *format, SourceInfo *info, Span spans[],
                           SourceProgress progress, void *context)
{
    static Timing timings[SOURCE_STREAMS_MAX];
    memset(timings, 0, sizeof timings);
    for (int i = 0; i < SOURCE_STREAMS_MAX; ++i)
        timings[i].rescaled = AV_NOPTS_VALUE;
    AVPacket *packet = g_av->av_packet_alloc();
    if (!packet)
        return false;
    long long fileBytes = g_av->avio_size(format->pb);
    for (unsigned long long n = 1; g_av->av_read_frame(format, packet) >= 0; ++n) {
        int i = packet->stream_index;
        if (i >= 0 && i < SOURCE_STREAMS_MAX) {
            SourceStream &row = info->streams[i];
            row.packets += 1;
            row.bytes += (unsigned long long)packet->size;
            CountPacket(&row.sizes, (unsigned long long)packet->size);
            CountTiming(&timings[i], CopiedTimestamp(format->streams[i], packet, &timings[i]),
                        &row.sizes);
            if (format->streams[i]->codecpar->codec_id == AV_CODEC_ID_AAC)
                row.adtsBytes += AdtsHeaderBytes(packet);
            long long at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            Span &span = spans[i];
            if (at != AV_NOPTS_VALUE && format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE)
                row.gaps += at > (span.seen ? span.end : 0);
            if (at != AV_NOPTS_VALUE) {
                if (!span.seen || at < span.start)
                    span.start = at;
                if (!span.seen || at + packet->duration > span.end)
                    span.end = at + packet->duration;
                span.seen = true;
            }
        }
        g_av->av_packet_unref(packet);
        if (progress && n % 4096 == 0 && fileBytes > 0) // avio_tell, an inline function
            progress(context, (double)g_av->avio_seek(format->pb, 0, SEEK_CUR) / (double)fileBytes);
    }
    g_av->av_packet_free(&packet);
    return true;
}

static int g_openings;

int SourceOpenings() { return g_openings; }

bool ProbeSource(const char *path, SourceInfo *info, SourceProgress progress, void *context)
{
    memset(info, 0, sizeof *info);
    info->video = -1;
    const char *why;
    g_av = LibavCallsLoaded(&why);
    if (!g_av) {
        snprintf(info->error, sizeof info->error, "%s", why);
        return false;
    }
    g_av->av_log_set_level(AV_LOG_QUIET); // the demuxers' own remarks are not ours to print
    AVFormatContext *format = 0;
    ++g_openings;
    int status = g_av->avformat_open_input(&format, path, 0, 0);
    if (status < 0) {
        g_av->av_strerror(status, info->error, sizeof info->error);
        return false;
    }
    snprintf(info->demuxer, sizeof info->demuxer, "%s", format->iformat->name);
    info->certainty = format->probe_score;
    // An MP4's headers say all of its streams (the frame rate from its
    // sample table); other files are probed by decoding their first packets,
    // and where that fails, the headers' values stay.
    info->fromIndex = IndexHoldsEverything(format);
    if (!info->fromIndex || strcmp(format->iformat->name, "avi") == 0)
        g_av->avformat_find_stream_info(format, 0);
    static Span spans[SOURCE_STREAMS_MAX];
    memset(spans, 0, sizeof spans);
    if (info->fromIndex)
        CountFromIndex(format, info);
    else if (!CountByReading(format, info, spans, progress, context)) {
        snprintf(info->error, sizeof info->error, "out of memory");
        g_av->avformat_close_input(&format);
        return false;
    }
    // Reading may have found streams that the headers did not announce (MPEG-TS).
    info->streamCount = (int)format->nb_streams;
    for (int i = 0; i < info->streamCount && i < SOURCE_STREAMS_MAX; ++i) {
        const AVStream *stream = format->streams[i];
        Describe(stream, spans[i], &info->streams[i]);
        if (info->video < 0 && info->streams[i].kind == SOURCE_VIDEO) {
            info->video = i;
            AVRational rate = stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0
                                  ? stream->avg_frame_rate
                                  : stream->r_frame_rate;
            if (rate.num > 0 && rate.den > 0)
                info->fpsNum = rate.num, info->fpsDen = rate.den;
            info->width = stream->codecpar->width;
            info->height = stream->codecpar->height;
        }
    }
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        info->seconds = (double)format->duration / AV_TIME_BASE;
    g_av->avformat_close_input(&format);
    return true;
}
