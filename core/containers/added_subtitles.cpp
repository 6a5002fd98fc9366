#include "core/containers/added_subtitles.h"

// ffmpeg's MP4 muxer converts text to mov_text and has no tag for PGS; AVI
// has no subtitle stream; WebM takes WebVTT alone, which the reader does not
// read.
const char *SubtitleContainerRefusal(ContainerKind container, int format)
{
    if (container == CONTAINER_AVI)
        return "avi takes no subtitles; choose mkv or mp4";
    if (container == CONTAINER_WEBM)
        return "ffmpeg's webm takes WebVTT only; choose mkv";
    if (container == CONTAINER_MP4 && format == SUBTITLES_PGS)
        return "ffmpeg's mp4 takes no PGS, only text as mov_text; choose mkv";
    return 0;
}

StreamSettings AddedSubtitleStream(const SubtitleTrack &track, ContainerKind container,
                                   MuxerKind muxer)
{
    StreamSettings stream = {};
    stream.kind = STREAM_SUBTITLE;
    stream.format = track.format;
    stream.subtitle = track;
    bool movText = container == CONTAINER_MP4;
    stream.frames = movText ? track.movSamples : track.events;
    stream.payloadBytes =
        SubtitleStoredBytes(track, movText, muxer == MUXER_MKVMERGE ? FORM_MKVMERGE : FORM_FFMPEG);
    return stream;
}
