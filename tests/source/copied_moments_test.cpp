// The core's placing of a stream copy's audio frames, which the page uses
// where it reads a file without FFmpeg, against FFmpeg's own av_rescale_delta
// as the source reader calls it: the same moments for the same packets.
#include <gtest/gtest.h>

#include <random>

#include "core/containers/packet_count.h"
#include "source/libav_calls.h"

namespace {

const LibavCalls *Libav()
{
    const char *why = 0;
    const LibavCalls *av = LibavCallsLoaded(&why);
    if (!av)
        ADD_FAILURE() << why;
    return av;
}

struct Track {
    const char *what;
    long long ticksPerSecond, sampleRate, samples;
    double jitter; // of a tick, added before each moment is rounded to a tick
};

TEST(CopiedAudioMoments, AsFfmpegPlacesThem)
{
    const LibavCalls *av = Libav();
    ASSERT_TRUE(av);
    const Track TRACKS[] = {
        {"AAC 44.1 kHz in Matroska's milliseconds", 1000, 44100, 1024, 0},
        {"AAC 48 kHz in Matroska's milliseconds", 1000, 48000, 1024, 0},
        {"AC3 in milliseconds, a muxer's rounding astray", 1000, 48000, 1536, 0.9},
        {"MP3 of 576 samples at 22.05 kHz", 1000, 22050, 576, 0.3},
        {"AAC at MPEG-TS's 90 kHz, finer than the samples", 90000, 48000, 1024, 0.5},
        {"a codec of varying frames, placed by its moments", 1000, 48000, 0, 0.5},
        {"AAC in an MP4 of another rate's timescale", 44100, 48000, 1024, 0.7},
    };
    std::mt19937 random(7);
    for (const Track &t : TRACKS) {
        SCOPED_TRACE(t.what);
        AVRational in = {1, (int)t.ticksPerSecond}, samples = {1, (int)t.sampleRate};
        int64_t last = AV_NOPTS_VALUE;
        AudioCopyClock clock = {};
        std::uniform_real_distribution<double> jitter(-t.jitter, t.jitter);
        // From before 0 (an encoder's priming), with a gap of a second in
        // the middle, and a jump back.
        double frame = (t.samples ? t.samples : 960) / (double)t.sampleRate;
        for (int n = -2; n < 3000; ++n) {
            double seconds = n * frame + (n > 1500 ? 1.0 : 0) - (n == 2500 ? 0.5 : 0);
            long long at = llround(seconds * t.ticksPerSecond + jitter(random));
            long long expected = av->av_rescale_delta(in, at, samples, (int)t.samples, &last, samples);
            ASSERT_EQ(CopiedAudioMoment(&clock, at, t.ticksPerSecond, t.sampleRate, t.samples), expected)
                << "packet " << n << " at " << at;
        }
    }
}

TEST(CopiedAudioMoments, FrameSamplesAsFfmpegKnowsThem)
{
    const LibavCalls *av = Libav();
    ASSERT_TRUE(av);
    const struct {
        AVCodecID id;
        const char *name;
        int rate;
    } CODECS[] = {{AV_CODEC_ID_AAC, "aac", 48000},       {AV_CODEC_ID_AC3, "ac3", 48000},
                  {AV_CODEC_ID_MP3, "mp3", 44100},       {AV_CODEC_ID_MP3, "mp3", 22050},
                  {AV_CODEC_ID_MP2, "mp2", 48000},       {AV_CODEC_ID_EAC3, "eac3", 48000},
                  {AV_CODEC_ID_OPUS, "opus", 48000},     {AV_CODEC_ID_FLAC, "flac", 44100},
                  {AV_CODEC_ID_VORBIS, "vorbis", 44100}, {AV_CODEC_ID_DTS, "dts", 48000}};
    for (const auto &c : CODECS) {
        SCOPED_TRACE(c.name);
        // As a demuxer gives them: the frame size where the format says it.
        AVCodecParameters params = {};
        params.codec_type = AVMEDIA_TYPE_AUDIO;
        params.codec_id = c.id;
        params.sample_rate = c.rate;
        params.frame_size = c.id == AV_CODEC_ID_AAC ? 1024 : c.id == AV_CODEC_ID_MP3 || c.id == AV_CODEC_ID_MP2
                                                                 ? (c.rate >= 32000 ? 1152 : 576)
                                                                 : 0;
        int ffmpeg = av->av_get_audio_frame_duration2(&params, 1000);
        if (!ffmpeg)
            ffmpeg = params.frame_size;
        EXPECT_EQ(CopiedFrameSamples(c.name, c.rate), ffmpeg);
    }
}

} // namespace
