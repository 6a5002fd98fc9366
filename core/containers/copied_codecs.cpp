#include "core/containers/copied_codecs.h"

#include <string.h>

// What ffmpeg 5.1 writes, tried codec by codec: its AVI muxer takes the
// audio codecs that have a WAVE format tag; its MP4 muxer those of the
// mp4 brand (FLAC and TrueHD only with -strict experimental, PCM not at
// all), DVD subtitles, and text subtitles converted to mov_text. Neither
// takes attachments, nor AVI subtitles. Its transport streams take the
// audio codecs with a stream type or a registration of their own (FLAC and
// the others go in as private data that reads back as data), DVB
// subtitles, and PGS in M2TS alone. Matroska takes every stream, WebM Opus, Vorbis and WebVTT
// alone.
struct CodecRow {
    const char *codec;
    CopyForm avi, mp4, ts, m2ts;
    int format;
};

static const CodecRow CODECS[] = {
    {"aac", COPY_AS_IS, COPY_AS_IS, COPY_AS_IS, COPY_AS_IS, FORMAT_AAC},
    {"ac3", COPY_AS_IS, COPY_AS_IS, COPY_AS_IS, COPY_AS_IS, FORMAT_AC3},
    {"eac3", COPY_AS_IS, COPY_AS_IS, COPY_AS_IS, COPY_AS_IS, FORMAT_EAC3},
    {"mp3", COPY_AS_IS, COPY_AS_IS, COPY_AS_IS, COPY_AS_IS, FORMAT_MP3_VBR},
    {"opus", COPY_REFUSED, COPY_AS_IS, COPY_AS_IS, COPY_AS_IS, FORMAT_OPUS},
    {"flac", COPY_AS_IS, COPY_REFUSED, COPY_REFUSED, COPY_REFUSED, FORMAT_FLAC},
    {"mp2", COPY_AS_IS, COPY_AS_IS, COPY_AS_IS, COPY_AS_IS, FORMAT_COPIED},
    {"dts", COPY_AS_IS, COPY_AS_IS, COPY_AS_IS, COPY_AS_IS, FORMAT_COPIED},
    {"vorbis", COPY_AS_IS, COPY_AS_IS, COPY_REFUSED, COPY_REFUSED, FORMAT_COPIED},
    {"alac", COPY_REFUSED, COPY_AS_IS, COPY_REFUSED, COPY_REFUSED, FORMAT_COPIED},
    {"truehd", COPY_REFUSED, COPY_REFUSED, COPY_REFUSED, COPY_REFUSED, FORMAT_COPIED},
    {"pcm_u8", COPY_AS_IS, COPY_REFUSED, COPY_REFUSED, COPY_REFUSED, FORMAT_COPIED},
    {"pcm_s16le", COPY_AS_IS, COPY_REFUSED, COPY_REFUSED, COPY_REFUSED, FORMAT_COPIED},
    {"pcm_s24le", COPY_AS_IS, COPY_REFUSED, COPY_REFUSED, COPY_REFUSED, FORMAT_COPIED},
    {"pcm_s32le", COPY_AS_IS, COPY_REFUSED, COPY_REFUSED, COPY_REFUSED, FORMAT_COPIED},
    {"pcm_f32le", COPY_AS_IS, COPY_REFUSED, COPY_REFUSED, COPY_REFUSED, FORMAT_COPIED},
    {"subrip", COPY_REFUSED, COPY_AS_MOV_TEXT, COPY_REFUSED, COPY_REFUSED, FORMAT_COPIED},
    {"ass", COPY_REFUSED, COPY_AS_MOV_TEXT, COPY_REFUSED, COPY_REFUSED, FORMAT_COPIED},
    {"ssa", COPY_REFUSED, COPY_AS_MOV_TEXT, COPY_REFUSED, COPY_REFUSED, FORMAT_COPIED},
    {"webvtt", COPY_REFUSED, COPY_AS_MOV_TEXT, COPY_REFUSED, COPY_REFUSED, FORMAT_COPIED},
    {"text", COPY_REFUSED, COPY_AS_MOV_TEXT, COPY_REFUSED, COPY_REFUSED, FORMAT_COPIED},
    {"mov_text", COPY_REFUSED, COPY_AS_IS, COPY_REFUSED, COPY_REFUSED, FORMAT_COPIED},
    {"dvd_subtitle", COPY_REFUSED, COPY_AS_IS, COPY_REFUSED, COPY_REFUSED, FORMAT_COPIED},
    {"dvb_subtitle", COPY_REFUSED, COPY_REFUSED, COPY_AS_IS, COPY_AS_IS, FORMAT_COPIED},
    {"hdmv_pgs_subtitle", COPY_REFUSED, COPY_REFUSED, COPY_REFUSED, COPY_AS_IS, FORMAT_COPIED},
};

static const CodecRow *RowOf(const char *codec)
{
    for (const CodecRow &row : CODECS)
        if (strcmp(row.codec, codec) == 0)
            return &row;
    return 0;
}

CopyForm CopiedForm(ContainerKind container, MuxerKind, StreamKind kind, const char *codec)
{
    if (container == CONTAINER_MKV)
        return COPY_AS_IS;
    if (container == CONTAINER_WEBM)
        return strcmp(codec, "opus") == 0 || strcmp(codec, "vorbis") == 0 ||
                       strcmp(codec, "webvtt") == 0
                   ? COPY_AS_IS : COPY_REFUSED;
    const CodecRow *row = RowOf(codec);
    if (!row || kind == STREAM_ATTACHMENT)
        return COPY_REFUSED;
    switch (container) {
    case CONTAINER_AVI:
        return row->avi;
    case CONTAINER_TS:
        return row->ts;
    case CONTAINER_M2TS:
        return row->m2ts;
    default:
        return row->mp4;
    }
}

int CopiedFormat(const char *codec)
{
    const CodecRow *row = RowOf(codec);
    return row ? row->format : FORMAT_COPIED;
}
