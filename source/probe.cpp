// Source files through FFmpeg's own libraries, as its stream copy sees them:
// every stream's packets, counted from the demuxer's index where that holds
// them all, otherwise read one by one (never decoded).
#include "source/probe.h"

#include "core/containers/packet_count.h"
#include "core/frame_timing.h"
#include "source/libav_calls.h"

#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

const bool SOURCE_READING = true;

// The libraries' functions, once the first file is read.
static const LibavCalls *g_av;

// A file of more streams than this is refused by FFmpeg's demuxers (their
// max_streams, left as it is for ffmpeg's own runs).
const int FFMPEG_STREAMS_MAX = 1000;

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

// A stream's packet moments, counted into the runs of packets of one duration.
struct Timing {
    PacketTimes times;
    int64_t rescaled; // for audio: the last timestamp in samples, or AV_NOPTS_VALUE
};

// Why a file is refused, in info->error.
__attribute__((format(printf, 2, 3))) static bool Refuse(SourceInfo *info, const char *format, ...)
{
    va_list values;
    va_start(values, format);
    vsnprintf(info->error, sizeof info->error, format, values);
    va_end(values);
    return false;
}

// Timestamps are the file's own 64-bit numbers: a difference or a sum of two
// may not fit, and refuses the file rather than wrap.
static bool OutOfRange(SourceInfo *info, int stream, long long at)
{
    return Refuse(info, "stream %d: a timestamp out of range at byte %lld", stream, at);
}

static bool CountTiming(Timing *timing, long long at, StreamPackets *sizes)
{
    return at == AV_NOPTS_VALUE || CountPacketTime(&timing->times, at, sizes);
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
    long long start, end, length; // length: end - start, once it is known to fit
    bool seen;
    bool started; // the start alone, from the index (whose entries have no lengths)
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
    double base = stream->time_base.den > 0 ? av_q2d(stream->time_base) : 0;
    if (span.seen)
        row->seconds = (double)span.length * base;
    else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        row->seconds = (double)stream->duration * base;
    if (span.seen || span.started)
        row->start = (double)span.start * base;
    else if (stream->start_time != AV_NOPTS_VALUE)
        row->start = (double)stream->start_time * base;
}

// Whether reading returns the index's packets as they are, its first
// packets of each stream against the stream's first entries: a demuxer may
// hand a stream to a parser that splits its samples into frames, as a stream
// copy then writes them (AC3 in MP4 or AVI: a sample or a chunk may hold
// several).
static bool ReadAsIndexed(AVFormatContext *format)
{
    static int seen[SOURCE_STREAMS_MAX];
    memset(seen, 0, sizeof seen);
    AVPacket *packet = g_av->av_packet_alloc();
    bool same = packet != 0;
    for (int n = 0; same && n < 256 && g_av->av_read_frame(format, packet) >= 0; ++n) {
        int i = packet->stream_index;
        if (i >= 0 && i < SOURCE_STREAMS_MAX &&
            seen[i] < g_av->avformat_index_get_entries_count(format->streams[i]))
            same = g_av->avformat_index_get_entry(format->streams[i], seen[i]++)->size == packet->size;
        g_av->av_packet_unref(packet);
    }
    g_av->av_packet_free(&packet);
    return same;
}

// Whether every packet that the index places lies inside the file: an index
// up front of a cut file, or a lying one, holds packets that a stream copy
// never reads.
static bool IndexInsideFile(AVFormatContext *format)
{
    long long fileBytes = g_av->avio_size(format->pb);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream *stream = format->streams[i];
        int entries = g_av->avformat_index_get_entries_count(stream);
        for (int e = 0; e < entries; ++e) {
            const AVIndexEntry *entry = g_av->avformat_index_get_entry(stream, e);
            long long end;
            if (entry->pos < 0 || __builtin_add_overflow(entry->pos, (long long)entry->size, &end) ||
                end > fileBytes)
                return false;
        }
    }
    return true;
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

// Each stream's first packet from the index: where an edit list starts
// after it (a cut by stream copy), before the stream's own start, as a copy
// reads it.
static bool CountFromIndex(AVFormatContext *format, SourceInfo *info, Span spans[])
{
    for (unsigned i = 0; i < format->nb_streams && i < (unsigned)SOURCE_STREAMS_MAX; ++i) {
        AVStream *stream = format->streams[i];
        int entries = g_av->avformat_index_get_entries_count(stream);
        SourceStream &row = info->streams[i];
        row.packets = (unsigned long long)entries;
        Timing timing = {};
        for (int e = 0; e < entries; ++e) {
            const AVIndexEntry *entry = g_av->avformat_index_get_entry(stream, e);
            row.bytes += (unsigned long long)entry->size;
            CountPacket(&row.sizes, (unsigned long long)entry->size);
            if (!CountTiming(&timing, entry->timestamp, &row.sizes))
                return OutOfRange(info, (int)i, entry->pos);
            if (!spans[i].started || entry->timestamp < spans[i].start)
                spans[i].start = entry->timestamp, spans[i].started = true;
        }
    }
    return true;
}

// An ADTS header's bytes at the start of an AAC packet (MPEG-TS, raw
// streams), 0 when it has none: 7, or 9 with its CRC.
static int AdtsHeaderBytes(const AVPacket *packet)
{
    const unsigned char *data = packet->data;
    if (packet->size < 7 || data[0] != 0xFF || (data[1] & 0xF6) != 0xF0)
        return 0;
    int header = (data[1] & 1) ? 7 : 9;
    return header <= packet->size ? header : 0; // a packet of a header cut short has none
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

// The packet's moments into the stream's span: where it starts and ends
// (pts + duration), and the span's length, each checked to fit.
static bool CountSpan(Span *span, long long at, long long duration)
{
    long long end;
    if (__builtin_add_overflow(at, duration, &end))
        return false;
    if (!span->seen || at < span->start)
        span->start = at;
    if (!span->seen || end > span->end)
        span->end = end;
    span->seen = true;
    return !__builtin_sub_overflow(span->end, span->start, &span->length);
}

// A read's error: the end of the file, or where it is damaged (or cut inside
// a packet), with FFmpeg's words where they say more than that. An error
// with the whole file read (Ogg's last page of empty packets) has left no
// packet unread.
static bool ReadError(AVFormatContext *format, int status, SourceInfo *info)
{
    long long at = g_av->avio_seek(format->pb, 0, SEEK_CUR); // avio_tell, an inline function
    if (status == AVERROR_EOF || at >= g_av->avio_size(format->pb))
        return true;
    int used = snprintf(info->error, sizeof info->error, "cut or damaged at byte %lld", at);
    if (status != AVERROR_INVALIDDATA) {
        char why[96];
        g_av->av_strerror(status, why, sizeof why);
        snprintf(info->error + used, sizeof info->error - used, " (%s)", why);
    }
    return false;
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
        return Refuse(info, "out of memory");
    long long fileBytes = g_av->avio_size(format->pb);
    int status;
    bool fits = true;
    for (unsigned long long n = 1; fits && (status = g_av->av_read_frame(format, packet)) >= 0; ++n) {
        int i = packet->stream_index;
        if (i >= 0 && i < SOURCE_STREAMS_MAX) {
            SourceStream &row = info->streams[i];
            row.packets += 1;
            row.bytes += (unsigned long long)packet->size;
            CountPacket(&row.sizes, (unsigned long long)packet->size);
            fits = CountTiming(&timings[i], CopiedTimestamp(format->streams[i], packet, &timings[i]),
                               &row.sizes);
            if (format->streams[i]->codecpar->codec_id == AV_CODEC_ID_AAC)
                row.adtsBytes += AdtsHeaderBytes(packet);
            long long at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            Span &span = spans[i];
            if (at != AV_NOPTS_VALUE && format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE)
                row.gaps += at > (span.seen ? span.end : 0);
            if (fits && at != AV_NOPTS_VALUE)
                fits = CountSpan(&span, at, packet->duration);
            if (!fits)
                OutOfRange(info, i, packet->pos);
        }
        g_av->av_packet_unref(packet);
        if (progress && n % 4096 == 0 && fileBytes > 0) // avio_tell, an inline function
            progress(context, (double)g_av->avio_seek(format->pb, 0, SEEK_CUR) / (double)fileBytes);
    }
    g_av->av_packet_free(&packet);
    return fits && ReadError(format, status, info);
}

// FFmpeg reads a name as a URL ("pipe:0", or "S01:Pilot.mkv" of a protocol
// "S01"): "file:" and the path made absolute name the file itself.
static bool FileUrl(const char *path, char *url, size_t size, SourceInfo *info)
{
    char folder[PATH_MAX] = "";
    if (path[0] != '/' && !getcwd(folder, sizeof folder))
        return Refuse(info, "the current folder: %s", strerror(errno));
    if ((size_t)snprintf(url, size, "file:%s%s%s", folder, folder[0] ? "/" : "", path) >= size)
        return Refuse(info, "%s", strerror(ENAMETOOLONG));
    return true;
}

// Why FFmpeg could not open the file, in our words where its error says
// nothing of the cause.
static void OpenError(int status, SourceInfo *info)
{
    if (status == AVERROR(ENOMEM))
        Refuse(info, "more streams than FFmpeg reads (%d), or too little memory",
               FFMPEG_STREAMS_MAX);
    else if (status == AVERROR_INVALIDDATA)
        Refuse(info, "no format that FFmpeg reads, or cut or damaged in its headers");
    else if (status == AVERROR(EINVAL))
        Refuse(info, "cut or damaged in its headers");
    else if (status == AVERROR(EIO)) // Matroska's reader at the end of a file cut in its headers
        Refuse(info, "cut in its headers, or a read error (%s)", strerror(EIO));
    else
        g_av->av_strerror(status, info->error, sizeof info->error);
}

// Opens the file, its streams probed (MP4's are not: its headers say them
// all, the frame rate from its sample table). Where probing fails, the
// headers' values stay.
static bool Open(const char *url, AVFormatContext **format, SourceInfo *info)
{
    // Files only: a playlist or a reference inside the file names no stream
    // of another protocol.
    AVDictionary *options = 0;
    g_av->av_dict_set(&options, "protocol_whitelist", "file", 0);
    int status = g_av->avformat_open_input(format, url, 0, &options);
    g_av->av_dict_free(&options);
    if (status < 0) {
        OpenError(status, info);
        return false;
    }
    if (!IndexHoldsEverything(*format) || strcmp((*format)->iformat->name, "avi") == 0)
        g_av->avformat_find_stream_info(*format, 0);
    return true;
}

static int g_openings;

int SourceOpenings() { return g_openings; }

// The file at the path opened as Open opens it, its URL kept for opening it
// again.
static char g_url[PATH_MAX + 8];

static bool OpenPath(const char *path, AVFormatContext **format, SourceInfo *info)
{
    ++g_openings;
    const char *why;
    g_av = LibavCallsLoaded(&why);
    if (!g_av)
        return Refuse(info, "%s", why);
    if (!FileUrl(path, g_url, sizeof g_url, info))
        return false;
    g_av->av_log_set_level(AV_LOG_QUIET); // the demuxers' own remarks are not ours to print
    return Open(g_url, format, info);
}

bool ProbeSource(const char *path, SourceInfo *info, SourceProgress progress, void *context)
{
    memset(info, 0, sizeof *info);
    info->video = -1;
    AVFormatContext *format = 0;
    if (!OpenPath(path, &format, info))
        return false;
    snprintf(info->demuxer, sizeof info->demuxer, "%s", format->iformat->name);
    info->certainty = format->probe_score;
    // The index's packets where reading gives them as they are; else read
    // again from the start.
    info->fromIndex = IndexHoldsEverything(format) && IndexInsideFile(format);
    if (info->fromIndex && !ReadAsIndexed(format)) {
        info->fromIndex = false;
        g_av->avformat_close_input(&format);
        if (!Open(g_url, &format, info))
            return false;
    }
    static Span spans[SOURCE_STREAMS_MAX];
    memset(spans, 0, sizeof spans);
    if (!(info->fromIndex ? CountFromIndex(format, info, spans)
                          : CountByReading(format, info, spans, progress, context))) {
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

// One more time into times, grown as needed.
static bool AddTime(double **times, long *count, long *room, double time)
{
    if (*count == *room) {
        long more = *room ? 2 * *room : 4096;
        double *grown = (double *)realloc(*times, (size_t)more * sizeof **times);
        if (!grown)
            return false;
        *times = grown, *room = more;
    }
    (*times)[(*count)++] = time;
    return true;
}

bool ReadVideoTimes(const char *path, double **times, long *count, double *fileStart,
                    SourceInfo *info)
{
    *times = 0, *count = 0;
    AVFormatContext *format = 0;
    if (!OpenPath(path, &format, info))
        return false;
    // The file's start as ffmpeg takes it off every timestamp: known once
    // its streams have been probed.
    if (IndexHoldsEverything(format) && strcmp(format->iformat->name, "avi") != 0)
        g_av->avformat_find_stream_info(format, 0);
    int video = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream *stream = format->streams[i];
        if (video < 0 && KindOf(stream) == SOURCE_VIDEO)
            video = (int)i;
        else
            stream->discard = AVDISCARD_ALL;
    }
    double start = format->start_time != AV_NOPTS_VALUE ? (double)format->start_time / AV_TIME_BASE : 0;
    *fileStart = start;
    AVPacket *packet = g_av->av_packet_alloc();
    bool read = video >= 0 && packet;
    long room = 0;
    int status = 0;
    while (read && (status = g_av->av_read_frame(format, packet)) >= 0) {
        long long at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        // A packet an edit list leaves out (a cut by stream copy keeps the
        // frames from the keyframe before it) is decoded, never shown.
        if (packet->stream_index == video && at != AV_NOPTS_VALUE &&
            !(packet->flags & AV_PKT_FLAG_DISCARD))
            read = AddTime(times, count, &room,
                           (double)at * av_q2d(format->streams[video]->time_base) - start);
        g_av->av_packet_unref(packet);
    }
    g_av->av_packet_free(&packet);
    if (!read)
        Refuse(info, video < 0 ? "holds no video stream" : "out of memory");
    else
        read = ReadError(format, status, info);
    g_av->avformat_close_input(&format);
    if (!read) {
        free(*times);
        *times = 0, *count = 0;
        return false;
    }
    SortTimes(*times, *count);
    return true;
}
