/*
 * Formats a refused stream copy as one line, cut to size, using the enum values as name-table
 * indexes.
 */
#include "console/finding_words.h"

#include <stdio.h>

void WriteCopyRefusal(int container, MuxerKind muxer, const SourceStream &s, char *text, int size)
{
    snprintf(text, size, "%s's %s takes no %s %s: stream %d", MUXER_NAMES[muxer],
             CONTAINER_NAMES[container], s.codec, SOURCE_KIND_NAMES[s.kind], s.index);
}
