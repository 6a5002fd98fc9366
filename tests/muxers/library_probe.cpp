// Prints what FFmpeg's libraries find in each file named on the command line,
// one line each: the path, then the first audio stream's packets, bytes and
// ADTS header bytes; or the path and "unread".
#include <stdio.h>

#include "source/probe.h"

static SourceInfo g_info;

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const SourceStream *audio = 0;
        if (ProbeSource(argv[i], &g_info, 0, 0))
            for (int s = 0; s < g_info.streamCount && s < SOURCE_STREAMS_MAX && !audio; ++s)
                if (g_info.streams[s].kind == SOURCE_AUDIO)
                    audio = &g_info.streams[s];
        if (audio)
            printf("%s %llu %llu %llu %s %d\n", argv[i], audio->packets, audio->bytes, audio->adtsBytes,
                   g_info.demuxer, g_info.certainty);
        else
            printf("%s unread\n", argv[i]);
    }
    return 0;
}
