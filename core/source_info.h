// What a source file holds: its streams and their packets, and the first
// video stream's length, rate and size. Plain values, filled by source/ from
// FFmpeg's libraries (or by a front end from what it reads itself); the plan
// keeps streams of it by their rows.
#pragma once

#include "core/containers/container_settings.h"

enum SourceStreamKind {
    SOURCE_VIDEO,
    SOURCE_AUDIO,
    SOURCE_SUBTITLE,
    SOURCE_ATTACHMENT,
    SOURCE_DATA, // anything else: timecodes, chapters as a track, ...
    SOURCE_KINDS
};

// "video", "audio", "subtitle", "attachment", "data".
extern const char *const SOURCE_KIND_NAMES[];

struct SourceStream {
    int index; // as ffmpeg numbers it (0:N)
    SourceStreamKind kind;
    char codec[32];     // ffmpeg's name of the codec: h264, ac3, subrip, ttf
    char language[16];  // empty when the file names none
    char title[128];    // an attachment's file name when it has no title
    bool isDefault, forced;
    unsigned long long packets, bytes; // an attachment: no packet, its data's bytes
    double seconds;     // 0 when the file says nothing of it
    // Its first packet's time in seconds (from an index: its decoding time),
    // those an edit list leaves out included, as a copy reads them; 0 when
    // unknown.
    double start;
    StreamPackets sizes;          // every packet's size, as a copy's muxer lays them out
    unsigned long long adtsBytes; // AAC: the ADTS headers among the bytes
    int codecHeaderBytes;         // the codec header (extradata) as the file holds it
    int sampleRate;               // audio: Hz; 0 for the others
    char mimeType[64];            // an attachment's
    // Its tags but the language, title, length, file name and MIME type:
    // how many, and the bytes of their names and values.
    int tags;
    unsigned long long tagBytes;
    // A subtitle's packets that start after the one before has ended (the
    // first: after the start), where the packets were read.
    unsigned long long gaps;
};

const int SOURCE_STREAMS_MAX = 256;

// FFmpeg's probes are this sure or less where they only guess at a format
// (its AVPROBE_SCORE_RETRY).
const int SOURCE_GUESS_CERTAINTY = 25;

struct SourceInfo {
    char error[160];   // why the file could not be read; empty when it was
    char demuxer[64];  // FFmpeg's names of the file's format: "matroska,webm", "ac3" ...
    int certainty;     // how sure its probe was of the format, 1 to 100
    double seconds;    // the file's length, 0 when unknown
    int video;         // the first video stream's row in streams, or -1
    long long fpsNum, fpsDen; // its frame rate, 0/0 when unknown
    int width, height;        // its size in pixels, 0 when unknown
    bool fromIndex;    // the packets were counted from the demuxer's index
    int streamCount;   // all the file's streams; the first SOURCE_STREAMS_MAX are listed
    SourceStream streams[SOURCE_STREAMS_MAX];
};
