// The rate of the video, planned through the core's plan from the source
// (read once by the run), the container and the streams the file will hold.
#pragma once

#include <stdio.h>

#include "core/plan/plan.h"
#include "fit/fit.h"

// The least rate the encoders take.
const double MIN_VIDEO_KBPS = 1;

struct FitPlan {
    double kbps;        // the video's rate that fills the target
    double target;      // the target in bytes
    double seconds;     // the video's length
    double fixedBytes;  // the rest of the target: audio and overhead
    // The target leaves the video less than MIN_VIDEO_KBPS (or nothing):
    // the plan is refused, the caller names the least target that holds it.
    bool tooSmall;
    int keyint, bframes; // as the plan took them, for the encoder
    // Its warnings have been said: the plans after it in the same run, which
    // read the same streams, say only their refusals.
    bool warned;
    // What was planned, for the recipe's streams.
    PlanRequest request;
    Plan plan;
};

// What the plan reads besides the request and the source: the source's
// streams kept (as --keep names them, or 0); the new audio track, by its
// rate (FORMAT:KBPS[@HZ], the file it will be encoded into named) or, once
// encoded, by its frames; and once pass 1 has run, its statistics, which
// give the frames' structure exactly (else the B-frames and keyframe
// interval estimate it).
struct PlanFiles {
    const char *keep;
    const char *audioPath;          // the new track's file, or 0
    const AudioStreamInfo *audio;   // its frames once encoded, else 0
    const char *firstPass;          // the log's path, or 0
    // The video as the file will hold it: its length and its frames (the
    // source's header knows neither where frames are dropped, repeated or
    // timed irregularly).
    double seconds, frames;
};

// FIT_FITS with the plan; FIT_USAGE after a usage error, or with tooSmall
// for a target that leaves no room for the video (said by the caller),
// FIT_FILE_TROUBLE for a file that cannot be
// read, each with its line on err.
int PlanRate(const FitRequest &request, const SourceInfo &source, const PlanFiles &files,
             FitPlan *plan, FILE *err);

// A new track's file as its frames: false, with why on err, when it has none.
bool ReadNewAudio(const char *path, AudioStreamInfo *audio, FILE *err);
