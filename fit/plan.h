// The rate of the video, planned by ondrel-cli's own run over the source,
// the container and the streams the file will hold.
#pragma once

#include <stdio.h>

#include "fit/fit.h"

struct Plan {
    double kbps;        // the video's rate that fills the target
    double target;      // the target in bytes
    double seconds;     // the video's length
    double fixedBytes;  // the rest of the target: audio and overhead
};

// What the plan reads besides the request: the audio it counts, none, a
// bare stream's file (its real frames) or an --add-audio track's estimate
// (FORMAT:KBPS[@HZ]); and once pass 1 has run, its statistics, which give
// the frames' structure exactly (else the B-frames and keyframe interval
// estimate it).
struct PlanFiles {
    const char *audioFile;
    const char *addedAudio;
    const char *keep;       // the source's streams copied, as --keep names them, or 0
    const char *firstPass;
    // The video as the file will hold it: its length and its frames (the
    // source's header knows neither where frames are dropped, repeated or
    // timed irregularly).
    double seconds, frames;
};

// FIT_FITS with the plan; FIT_USAGE after a usage error or a target that
// leaves no room for the video, its lines on err as ondrel-fit's.
int PlanRate(const FitRequest &request, const PlanFiles &files, Plan *plan, FILE *err);
