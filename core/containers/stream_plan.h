// The streams a container model lays out, in the order of the file: counts
// and sizes of the video's and every other stream's frames that the inputs,
// the video bit rate and the file size imply.
// Shared by the models in core/containers/*_model.cpp.
#pragma once

#include "core/calculation.h"

// A stream besides the video, or an audio group's tracks, all alike.
struct AudioPlan {
    StreamKind kind;
    double tracks;     // counted in floating point: no sum of them overflows
    int format;
    double sampleRate;
    double frames;     // per track
    double bytes;      // payload per track
    double frameBytes; // mean bytes per frame
    double frameSeconds;
    StreamPackets packets; // per track, when counted
    double nameBytes, mimeBytes; // an attachment's
    const SubtitleTrack *subtitle; // a subtitle stream's layout, in the inputs
    const char *copiedCodec; // as in StreamSettings
    double codecHeaderBytes;
    double tags, tagBytes;
};

// The groups' entries come first, then the streams the settings add.
const int MAX_PLANNED_STREAMS = 2 + MAX_STREAMS;

struct StreamPlan {
    double T;          // seconds
    double N;          // video frames
    double fps;
    double videoBytes; // video payload
    double frameBytes; // mean bytes per video frame
    double keyframes;
    int video;         // VIDEO_*
    int bframes;       // 0 for a format that decodes its frames in order
    double delayFrames; // frames the decoder holds back before the first picture
    const FirstPass *firstPass; // the encoder's first pass, or 0
    double fileBytes;
    int streams;
    AudioPlan stream[MAX_PLANNED_STREAMS];
    int chapters;
};

StreamPlan PlanStreams(const Inputs &inputs, double videoKbps, double fileKb);

// All tracks besides the video (an attachment is none).
double AudioTracks(const StreamPlan &plan);
