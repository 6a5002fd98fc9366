// The containers the models know, one record each: its name and muxer, the
// formats it takes and the form it stores each in, and its model of the
// overhead that the muxer writes around the streams. A format or a container
// added without its rows does not build: every table by format is checked
// against CONTAINER_FORMAT_COUNT, every table by kind against its count.
#pragma once

#include "core/containers/overhead_parts.h"
#include "core/readers/subtitle_stream.h"

enum ContainerKind { CONTAINER_AVI, CONTAINER_MKV, CONTAINER_MP4, CONTAINER_WEBM, CONTAINER_KINDS };
enum MuxerKind { MUXER_FFMPEG, MUXER_MKVMERGE, MUXER_KINDS };

// The names the command line takes, by kind and by format index. Declared
// without their sizes, so that the definitions' checks count their rows.
extern const char *const CONTAINER_NAMES[];
extern const char *const MUXER_NAMES[];
extern const char *const FORMAT_NAMES[];
extern const char *const VIDEO_FORMAT_NAMES[];
// The refusals of a muxer that takes every video format, or every subtitle
// format: none.
extern const char *const EVERY_VIDEO_FORMAT[];
extern const char *const EVERY_SUBTITLE_FORMAT[];

// The number of rows of a table, for the checks against the counts.
template <typename Row, int N> constexpr int RowCount(const Row (&)[N]) { return N; }

// How a container, as its muxer writes it, stores an audio stream of one
// format. Ogg pages and a file's tags are never stored.
struct FormatStorage {
    const char *refusal;     // why the muxer takes no stream of the format; 0 when it does
    bool keepsAdts;          // AAC frames keep their ADTS headers
    bool dropsLeadingPacket; // the packet of bytes before the first frame is dropped
    bool keepsMp3Tag;        // an MP3 source's Xing or Info frame stays, as an audio frame
};

// Which column of the table of copied codecs (core/containers/copied_codecs.cpp)
// says how the muxer takes a stream copied from a source.
enum CopyColumn { COPY_AVI, COPY_MP4, COPY_MATROSKA, COPY_WEBM, COPY_COLUMNS };

// A model: its whole overhead in KB, and the same as named parts.
struct ContainerModel {
    ContainerOverheadKb overhead; // the sum of the parts
    ContainerPartsFunction parts;
};

struct ContainerRecord {
    ContainerKind container;
    MuxerKind muxer;
    ContainerModel model;
    const FormatStorage *formats; // a row per format, by format index
    // A row per video format (VIDEO_*): why the muxer takes no video of the
    // format, or 0 when it does.
    const char *const *videoRefusals;
    bool takesAttachments;
    bool takesChapters;
    // A row per subtitle format (SubtitleFormat): why the muxer takes no
    // subtitles of the format, or 0 when it does.
    const char *const *subtitleRefusals;
    // ffmpeg's name of the output format (-f); 0 for a muxer of its own.
    const char *ffmpegMuxer;
    // The extensions of its files, the usual one first; 0 ends them.
    const char *const *extensions;
    // What ffmpeg writes subtitles into it as (-c:s): copy, or a codec text
    // subtitles are converted to; 0 when it takes none.
    const char *subtitleCodec;
    // It stores one frame rate: ffmpeg is given the source's.
    bool constantFrameRate;
    CopyColumn copies;
    const char *label; // as a list shows it to people: "Matroska"
};

// The record of this container as this muxer writes it; 0 when the muxer
// writes no such file.
const ContainerRecord *FindContainer(ContainerKind container, MuxerKind muxer);

// The records, each defined beside its model in core/containers/*_model.cpp.
extern const ContainerRecord AVI_FFMPEG;
extern const ContainerRecord MKV_FFMPEG;
extern const ContainerRecord MKV_MKVMERGE;
extern const ContainerRecord MP4_FFMPEG;
extern const ContainerRecord WEBM_FFMPEG;

// The containers this muxer writes, as a sentence lists them ("mkv").
const char *WrittenContainers(MuxerKind muxer, char *text, int size);
// The containers that take attachments (or chapters) by any muxer, as a
// sentence lists them ("mkv or mp4").
const char *ContainersTaking(bool ContainerRecord::*takes, char *text, int size);
