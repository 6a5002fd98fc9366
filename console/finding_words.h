// The words ondrel-cli and ondrel-fit share for the plan's findings.
#pragma once

#include "core/plan/finding_text.h"

// "ffmpeg's mp4 takes no truehd audio: stream 2".
void WriteCopyRefusal(int container, MuxerKind muxer, const SourceStream &stream, char *text,
                      int size);
