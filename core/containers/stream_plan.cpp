#include "core/containers/stream_plan.h"

#include <math.h>

#include "core/audio_formats.h"
#include "core/containers/chapter_list.h"
#include "core/containers/frame_parity.h"
#include "core/readers/first_pass_log.h"

static const double BYTES_PER_KBIT = 125; // 1000 bits
// x264 with B-frames (and its B-pyramid, as by default) starts decoding two
// frames before the first picture.
static const double B_FRAME_DELAY_FRAMES = 2;

// H.264 and HEVC send B-frames ahead of their display order; VP9 and AV1
// keep the frames they predict from in hidden frames instead, each packet in
// order (no composition offsets, no decoding delay).
static bool ReordersFrames(int video) { return video == VIDEO_H264 || video == VIDEO_HEVC; }

// One entry of the list: tracks alike of this format and payload each.
static AudioPlan PlanStream(const StreamPlan &p, const StreamSettings &stream, double tracks,
                            int format, double bytes)
{
    AudioPlan a;
    a.kind = stream.kind;
    a.tracks = tracks;
    a.format = format;
    a.sampleRate = stream.sampleRate;
    double samples =
        stream.frameSamples > 0 ? stream.frameSamples : AudioFrameSamples(format, a.sampleRate);
    a.frameSeconds = a.sampleRate > 0 ? samples / a.sampleRate : 0;
    // Frames of one size (or two alternating) are as many as make the
    // bytes of the rate: a whole count would shrink the mean frame.
    double seconds = stream.seconds > 0 ? stream.seconds : p.T;
    double frames = a.frameSeconds > 0 && stream.kind != STREAM_ATTACHMENT ? seconds / a.frameSeconds : 0;
    a.frames = stream.packets.count > 0 ? stream.packets.count
               : stream.frames > 0      ? stream.frames
               : ConstantSizeFrames(format) ? frames : ceil(frames);
    a.bytes = bytes;
    a.frameBytes = a.frames > 0 ? a.bytes / a.frames : 0;
    a.packets = stream.packets;
    a.nameBytes = stream.nameBytes;
    a.mimeBytes = stream.mimeBytes;
    a.subtitle = &stream.subtitle;
    a.copiedCodec = stream.copiedCodec;
    a.codecHeaderBytes = stream.codecHeaderBytes;
    a.tags = stream.tags;
    a.tagBytes = stream.tagBytes;
    return a;
}

StreamPlan PlanStreams(const Inputs &in, double videoKbps, double fileKb)
{
    Results length;
    ComputeLength(in, &length);
    StreamPlan p;
    p.T = length.T;
    p.N = length.N;
    p.fps = in.fps;
    p.videoBytes = videoKbps * p.T * BYTES_PER_KBIT;
    p.frameBytes = p.N > 0 ? p.videoBytes / p.N : 0;
    double keyint = in.containerSettings.keyint;
    p.keyframes = keyint >= 1 ? fmax(1.0, round(p.N / keyint)) : p.N;
    p.video = in.containerSettings.video;
    p.bframes = ReordersFrames(p.video) ? in.containerSettings.bframes : 0;
    p.delayFrames = p.bframes > 0 ? B_FRAME_DELAY_FRAMES : 0;
    p.firstPass = in.containerSettings.firstPass;
    if (p.firstPass) {
        p.keyframes = p.firstPass->keyframes;
        p.delayFrames = p.firstPass->delayFrames;
        p.bframes = p.delayFrames > 0;
    }
    p.fileBytes = fileKb * BYTES_PER_KB;
    const ContainerSettings &settings = in.containerSettings;
    p.streams = 0;
    for (int g = 0; g < 2; ++g) {
        AudioResults r = ComputeAudioGroup(in.audio[g], false, p.T, p.N, in.fps);
        p.stream[p.streams++] = PlanStream(p, settings.audio[g], in.audio[g].tracks,
                                           in.audio[g].format, r.size * BYTES_PER_KB);
    }
    for (int i = 0; i < settings.added && i < MAX_STREAMS; ++i) {
        const StreamSettings &added = settings.addedStream[i];
        p.stream[p.streams++] = PlanStream(
            p, added, 1, added.format, AddedStreamKb(added, p.T, p.N, in.fps) * BYTES_PER_KB);
    }
    p.chapters = settings.chapters < MAX_CHAPTERS ? settings.chapters : MAX_CHAPTERS;
    return p;
}

double AudioTracks(const StreamPlan &p)
{
    double tracks = 0;
    for (int i = 0; i < p.streams; ++i)
        if (p.stream[i].kind != STREAM_ATTACHMENT)
            tracks += p.stream[i].tracks;
    return tracks;
}
