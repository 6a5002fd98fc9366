// ffmpeg as a child process: found on PATH, started with an argument array
// (no shell) in a process group of its own, its progress read from a pipe of
// its own, the end of what it says kept for when it fails.
#pragma once

#include <stdio.h>

#include "core/encode_recipe.h"

const int FFMPEG_TAIL_SIZE = 8192;

// After SIGTERM, ffmpeg has this long to end before SIGKILL.
const double FFMPEG_GRACE_SECONDS = 5;

struct FfmpegRun {
    // The progress line on standard error, when shown: the label ("pass 3
    // of at most 5, 1234 kbps"), then the share done and the time left.
    bool showProgress;
    const char *label;
    double seconds;       // the length ffmpeg works through, for the share done
    double laterSeconds;  // what the passes after this one may take at most; < 0 unknown
    double limitSeconds;  // ffmpeg is killed after this long; 0 for no limit
    // The last bytes ffmpeg wrote to its standard output and error.
    char tail[FFMPEG_TAIL_SIZE];
    int tailLength;
    // How it ended: its exit status, or the signal that ended it (else 0).
    int exitStatus, endSignal;
    double spentSeconds;  // from its start to its end
};

enum FfmpegEnd {
    FFMPEG_DONE,
    FFMPEG_FAILED,      // it ended with a status other than 0, or by a signal
    FFMPEG_NOT_STARTED, // not found on PATH, or not started
    FFMPEG_STOPPED,     // a stop signal came; the child has been stopped
    FFMPEG_TIMED_OUT,   // past limitSeconds: killed
};

// Runs ffmpeg with the arguments that every run of ondrel-fit gives, then
// the line's.
FfmpegEnd RunFfmpeg(const CommandLine &line, bool withProgress, FfmpegRun *run);

// Runs one ffmpeg a line (at most CHILDREN_MAX), all at once, until each has
// ended: a stop or the first run's limit ends them all. The progress line
// is drawn by the runs that show it (one at a time: the first).
void RunFfmpegs(const CommandLine lines[], int count, bool withProgress, FfmpegRun *const runs[],
                FfmpegEnd ends[]);

// Prints the last lines of what ffmpeg said, at most lines of them.
void PrintTail(const FfmpegRun &run, int lines, FILE *err);

// Whether what ffmpeg said holds this text.
bool FfmpegSaid(const FfmpegRun &run, const char *text);

// The version of "ffmpeg -version"'s first line ("ffmpeg version 5.1.4-0+deb12u1"),
// as major * 100 + minor: 0 when it names none (a build from git has a
// revision instead, taken as new: -1).
int FfmpegVersion(const char *text);
