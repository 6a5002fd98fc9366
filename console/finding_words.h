// The words ondrel-cli and ondrel-fit share for the plan's findings.
#pragma once

#include "core/plan/plan.h"

// H:MM:SS.s, to a tenth of a second.
void WriteLength(double seconds, char *text, int size);

// "ffmpeg's mp4 takes no truehd audio: stream 2".
void WriteCopyRefusal(int container, MuxerKind muxer, const SourceStream &stream, char *text,
                      int size);

// "the video's rate of 45000 kbps is over the 40000 kbps of Blu-ray's
// players": a rate over what the container's players take.
void WritePlayerLimit(const Finding &finding, char *text, int size);
