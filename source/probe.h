// Reading a source file through FFmpeg's libraries into the core's
// SourceInfo: nothing of the libraries' own types leaves source/.
#pragma once

#include "core/source_info.h"

// Called now and then while the packets are read, with the share of the file
// read so far (0 to 1).
typedef void (*SourceProgress)(void *context, double share);

// Whether this build reads source files at all (it does with FFmpeg's libraries).
extern const bool SOURCE_READING;
// Why this run reads none, 0 when it can: the build reads none, or FFmpeg's
// libraries (loaded on the first call, as by the first file read) or a
// function of theirs are missing.
const char *SourceReadingMissing();

// Reads the file at this path (UTF-8): false, with info->error, when it cannot.
bool ProbeSource(const char *path, SourceInfo *info, SourceProgress progress, void *context);

// The presentation times of the first video stream's packets that are shown
// (not those an MP4's edit list leaves out), or, where a packet has none, as
// AVI's, its decoding time, in seconds from the file's
// start as ffmpeg counts it (the earliest stream's, *fileStart), ascending:
// into *times, allocated (the caller frees it), *count of them. Its packets
// are read again, never decoded; false, with info->error, when it cannot be.
bool ReadVideoTimes(const char *path, double **times, long *count, double *fileStart,
                    SourceInfo *info);

// How many times this process has read a file so (one reading may open it
// twice, to read it again from the start): a run that plans from one
// source reads it once.
int SourceOpenings();
