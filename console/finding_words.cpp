#include "console/finding_words.h"

#include <math.h>
#include <stdio.h>

// In doubles, for lengths of any size.
void WriteLength(double seconds, char *text, int size)
{
    double tenths = floor(seconds * 10 + 0.5);
    snprintf(text, size, "%.0f:%02.0f:%02.0f.%.0f", floor(tenths / 36000),
             fmod(floor(tenths / 600), 60), fmod(floor(tenths / 10), 60), fmod(tenths, 10));
}

void WriteCopyRefusal(int container, MuxerKind muxer, const SourceStream &s, char *text, int size)
{
    snprintf(text, size, "%s's %s takes no %s %s: stream %d", MUXER_NAMES[muxer],
             CONTAINER_NAMES[container], s.codec, SOURCE_KIND_NAMES[s.kind], s.index);
}

void WritePlayerLimit(const Finding &f, char *text, int size)
{
    snprintf(text, size, "%s of %.0f kbps is over the %.0f kbps of %s",
             f.kind == FIND_VIDEO_OVER_PLAYERS ? "the video's rate" : "the whole file's rate",
             f.number[0], f.number[1], f.text);
}
