// A build without FFmpeg's libraries reads no source file.
#include "source/probe.h"

#include <stdio.h>

const bool SOURCE_READING = false;

const char *SourceReadingMissing() { return "this build reads no source file"; }

bool ProbeSource(const char *, SourceInfo *info, SourceProgress, void *)
{
    snprintf(info->error, sizeof info->error, "%s", SourceReadingMissing());
    return false;
}

int SourceOpenings() { return 0; }
