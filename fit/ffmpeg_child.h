// ffmpeg as a child process: found on PATH, started with an argument array
// (no shell), its progress read from a pipe of its own, the end of what it
// says kept for when it fails.
#pragma once

#include <stdio.h>

#include "core/encode_recipe.h"

const int FFMPEG_TAIL_SIZE = 8192;

struct FfmpegRun {
    // The bar on standard error, when shown: "pass 2  1234 kbps".
    bool showProgress;
    const char *label;
    double seconds;   // the length ffmpeg works through, for the share done
    // The last bytes ffmpeg wrote to its standard output and error.
    char tail[FFMPEG_TAIL_SIZE];
    int tailLength;
};

enum FfmpegEnd {
    FFMPEG_DONE,
    FFMPEG_FAILED,      // it ended with a status other than 0, or by a signal
    FFMPEG_NOT_STARTED, // not found on PATH, or not started
    FFMPEG_STOPPED,     // a stop signal came; the child has been stopped
};

// Runs ffmpeg with the arguments that every run of ondrel-fit gives, then
// the line's. The stop signals are let in while it runs.
FfmpegEnd RunFfmpeg(const CommandLine &line, bool withProgress, FfmpegRun *run);

// Prints the last lines of what ffmpeg said, at most lines of them.
void PrintTail(const FfmpegRun &run, int lines, FILE *err);

// The version of "ffmpeg -version"'s first line ("ffmpeg version 5.1.4-0+deb12u1"),
// as major * 100 + minor: 0 when it names none (a build from git has a
// revision instead, taken as new: -1).
int FfmpegVersion(const char *text);
