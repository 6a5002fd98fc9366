// ondrel-fit: a two-pass encode through ffmpeg that lands the file at or
// under its target size.
#pragma once

#include <stdio.h>

#include "core/encode_recipe.h"
#include "fit/stop_signals.h"

// Exit statuses.
const int FIT_FITS = 0;          // OUTPUT is within the tolerance under its target
const int FIT_MISSES = 1;        // no pass made it fit: the nearest file is kept aside
const int FIT_USAGE = 2;
const int FIT_FILE_TROUBLE = 3;  // a file that cannot be read or written
const int FIT_FFMPEG_FAILED = 4;

// --jobs' most: the passes of one round run at once, each a child.
const int FIT_JOBS_MAX = CHILDREN_MAX;

// The options of ondrel-cli that give the target, handed on as they are.
const int TARGET_OPTIONS_MAX = 8;

struct FitRequest {
    const char *source, *output;
    int container;            // a ContainerKind, from OUTPUT's extension
    VideoFormat video;        // --vcodec: VIDEO_H264 or VIDEO_HEVC
    const char *preset;
    const char *filters;      // --vf, or 0
    const char *bframes, *keyint;
    const char *keep;         // --keep WHICH[,WHICH], or 0
    const char *addAudio;     // --add-audio FORMAT:KBPS[@HZ], or 0
    const BareAudioFormat *addedFormat;
    char addedKbps[64], addedRate[64]; // its kbps without the k, its rate or ""
    int audioFrom;            // --audio-from a:N, or -1
    const char *keepLogs;     // --keep-logs DIR, or 0
    long long fpsNum, fpsDen; // --fps RATE, or 0/0 for the source's timing
    double minBpp;            // --min-bpp, or < 0 for the encoder's own
    bool scaleAuto;           // --scale auto
    int scaleWidth, scaleHeight; // --scale W:H, or 0
    int jobs;                 // --jobs: passes run at once from pass 2 on
    bool overwrite, dryRun, quiet;
    int targetCount;          // the option's name without "--", its value, in pairs
    const char *target[2 * TARGET_OPTIONS_MAX];
};

enum FitParse { FIT_PARSE_RUN, FIT_PARSE_DONE, FIT_PARSE_USAGE_ERROR };

FitParse ParseFitOptions(int argc, char **argv, FitRequest *request, FILE *out, FILE *err);

// The whole run: returns the exit status.
int RunFit(int argc, char **argv);
