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

// The audio the plan counts: none, a bare stream's file (its real frames),
// or an --add-audio track's estimate (FORMAT:KBPS[@HZ]).
struct PlanAudio {
    const char *file;
    const char *added;
};

// FIT_FITS with the plan; FIT_USAGE after a usage error or a target that
// leaves no room for the video, its lines on err as ondrel-fit's.
int PlanRate(const FitRequest &request, const PlanAudio &audio, Plan *plan, FILE *err);
