#include "core/containers/copied_codecs.h"

#include <string.h>

// What ffmpeg 5.1 and mkvmerge write, tried codec by codec, a column each
// (CopyColumn): ffmpeg's AVI muxer takes the audio codecs that have a WAVE
// format tag; its MP4 muxer those of the mp4 brand (FLAC and TrueHD only
// with -strict experimental, PCM not at all), DVD subtitles, and text
// subtitles converted to mov_text. Neither takes attachments, nor AVI
// subtitles. Matroska takes every stream, WebM Opus, Vorbis and WebVTT alone.
// A byte each, so that the table is small in the page's module.
const unsigned char Y = COPY_AS_IS, N = COPY_REFUSED, T = COPY_AS_MOV_TEXT;

struct CodecRow {
    const char *codec;
    unsigned char form[COPY_COLUMNS]; // a CopyForm each
    signed char format;
};

static const CodecRow CODECS[] = {
    //                avi mp4 mkv webm
    {"aac",          {Y, Y, Y, N}, FORMAT_AAC},
    {"ac3",          {Y, Y, Y, N}, FORMAT_AC3},
    {"eac3",         {Y, Y, Y, N}, FORMAT_EAC3},
    {"mp3",          {Y, Y, Y, N}, FORMAT_MP3_VBR},
    {"opus",         {N, Y, Y, Y}, FORMAT_OPUS},
    {"flac",         {Y, N, Y, N}, FORMAT_FLAC},
    {"mp2",          {Y, Y, Y, N}, FORMAT_COPIED},
    {"dts",          {Y, Y, Y, N}, FORMAT_COPIED},
    {"vorbis",       {Y, Y, Y, Y}, FORMAT_COPIED},
    {"alac",         {N, Y, Y, N}, FORMAT_COPIED},
    {"truehd",       {N, N, Y, N}, FORMAT_COPIED},
    {"pcm_u8",       {Y, N, Y, N}, FORMAT_COPIED},
    {"pcm_s16le",    {Y, N, Y, N}, FORMAT_COPIED},
    {"pcm_s24le",    {Y, N, Y, N}, FORMAT_COPIED},
    {"pcm_s32le",    {Y, N, Y, N}, FORMAT_COPIED},
    {"pcm_f32le",    {Y, N, Y, N}, FORMAT_COPIED},
    {"subrip",       {N, T, Y, N}, FORMAT_COPIED},
    {"ass",          {N, T, Y, N}, FORMAT_COPIED},
    {"ssa",          {N, T, Y, N}, FORMAT_COPIED},
    {"webvtt",       {N, T, Y, Y}, FORMAT_COPIED},
    {"text",         {N, T, Y, N}, FORMAT_COPIED},
    {"mov_text",     {N, Y, Y, N}, FORMAT_COPIED},
    {"dvd_subtitle", {N, Y, Y, N}, FORMAT_COPIED},
};

// A codec the table does not name, and any attachment: Matroska takes them.
static const unsigned char OTHERS[] = {N, N, Y, N};
static_assert(RowCount(OTHERS) == COPY_COLUMNS, "a form per column");

static const CodecRow *RowOf(const char *codec)
{
    for (const CodecRow &row : CODECS)
        if (strcmp(row.codec, codec) == 0)
            return &row;
    return 0;
}

CopyForm CopiedForm(const ContainerRecord &record, StreamKind kind, const char *codec)
{
    const CodecRow *row = RowOf(codec);
    return (CopyForm)(row && kind != STREAM_ATTACHMENT ? row->form[record.copies]
                                                        : OTHERS[record.copies]);
}

int CopiedFormat(const char *codec)
{
    const CodecRow *row = RowOf(codec);
    return row ? row->format : FORMAT_COPIED;
}
