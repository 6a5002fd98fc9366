// The words ondrel-cli and ondrel-fit share for the plan's findings.
#pragma once

#include "core/plan/finding_text.h"

// Why the result is out of range, without the program's name, into text.
void WriteResultReason(const Finding &finding, char *text, int size);

// "ffmpeg's mp4 takes no truehd audio: stream 2".
void WriteCopyRefusal(int container, MuxerKind muxer, const SourceStream &stream, char *text,
                      int size);
