/*
 * Turns a subtitle track into the stream the models count.
 */
#include "core/containers/added_subtitles.h"

StreamSettings AddedSubtitleStream(const SubtitleTrack &track, ContainerKind container,
                                   MuxerKind muxer)
{
    StreamSettings stream = {};
    stream.kind = STREAM_SUBTITLE;
    stream.format = track.format;
    stream.subtitle = track;
    bool movText = container == CONTAINER_MP4;
    // The count and the bytes below follow the same movText choice, so both describe one stored
    // form.
    stream.frames = movText ? track.movSamples : track.events;
    stream.payloadBytes =
        SubtitleStoredBytes(track, movText, muxer == MUXER_MKVMERGE ? FORM_MKVMERGE : FORM_FFMPEG);
    return stream;
}
