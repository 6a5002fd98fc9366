// What a container model needs beyond the dialog's inputs: the video's
// keyframe interval and B-frames, and the streams besides the video: the
// audio groups' streams and those the container settings add. Plain data.
#pragma once

#include "core/containers/subtitle_track.h"
struct FirstPass;

// Audio formats a container model knows, beyond the dialog's three
// (FORMAT_MP3_CBR, FORMAT_MP3_VBR, FORMAT_AC3 keep their indices).
const int FORMAT_AAC = 3;
const int FORMAT_EAC3 = 4;
const int FORMAT_OPUS = 5;
const int FORMAT_FLAC = 6;
const int CONTAINER_FORMAT_COUNT = 7;

// The video's formats, each as its usual encoder writes it: libx264,
// libx265, libvpx-vp9, libsvtav1.
enum VideoFormat { VIDEO_H264, VIDEO_HEVC, VIDEO_VP9, VIDEO_AV1, VIDEO_FORMAT_COUNT };

enum StreamKind { STREAM_AUDIO, STREAM_SUBTITLE, STREAM_ATTACHMENT };

// A file holds the video and at most this many streams besides it, each
// track of a group counted.
const int MAX_STREAMS = 64;

// The widths an EBML size takes: 1 to 8 bytes.
const int EBML_SIZE_WIDTHS = 8;

// A stream's packets as counted from its file; count 0 when they were not,
// and then the rest says nothing.
struct StreamPackets {
    double count;
    double bytes;
    double odd;                          // of odd size
    // needing an EBML size of 1 to 8 bytes in a SimpleBlock of their own
    // (the packet and the block's 4 header bytes)
    double sizeWidths[EBML_SIZE_WIDTHS];
    bool oneSize;                        // all of one size
    double durationRuns;                 // runs of packets of one duration; 0: not counted
};

// What is known of one stream besides the video. The audio groups' streams
// take their count, format and size from the dialog's group.
struct StreamSettings {
    StreamKind kind;
    int format;          // FORMAT_*
    double kbps;         // its bit rate, or
    double payloadBytes; // its payload; 0: by its rate
    double sampleRate;   // Hz
    double frameSamples; // samples per frame; 0: the format's usual length
    double frames;       // frames per track; 0: as many as its length holds
    double seconds;      // its length; 0: the video's
    StreamPackets packets;
    // An attached file's (--attach) name and MIME type, their bytes as stored;
    // its payload is the file's bytes.
    double nameBytes, mimeBytes;
    SubtitleTrack subtitle; // a subtitle stream's events as the muxers lay them out
    // A stream copied from a source file: ffmpeg's name of its codec, and the
    // bytes of its codec header (an attachment: of its name and MIME type);
    // 0 for the others.
    const char *copiedCodec;
    double codecHeaderBytes;
    // Its tags in the source, which a copy carries over: how many, and the
    // bytes of their names and values.
    double tags, tagBytes;
};

// The start-up values of the settings, as their fields hold them.
const char *const DEFAULT_KEYINT = "250";
const char *const DEFAULT_BFRAMES = "3";
const char *const DEFAULT_SAMPLE_RATE = "48000";
// An encoder places at most this many B-frames in a row.
const int MAX_BFRAMES = 16;

struct ContainerSettings {
    int video;              // VIDEO_*
    double keyint;          // mean distance between keyframes, in frames
    int bframes;            // the encoder's B-frames (0: none); VP9 and AV1 have none
    // The encoder's first pass, when its log was read: every frame's type,
    // order and relative size, for keyint and bframes; 0 when none.
    const FirstPass *firstPass;
    StreamSettings audio[2]; // of groups A and B
    int added;               // streams after the groups', each one track
    StreamSettings addedStream[MAX_STREAMS];
    int chapters;            // see core/containers/chapter_list.h
};
