// The container models' helpers against hand-worked values: the widths of
// Matroska's sizes at their boundaries, the digits of the statistics tags,
// the frame sizes of constant-rate audio and their parity, and the math that
// must give the same bits on every target.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "core/containers/container_registry.h"
#include "core/containers/ebml_widths.h"
#include "core/containers/frame_parity.h"
#include "core/containers/overhead_parts.h"
#include "core/containers/portable_math.h"
#include "core/containers/stream_plan.h"
#include "core/containers/video_frame_sizes.h"

namespace {

TEST(ModelHelpers, EbmlSizeWidthsAtTheirBoundaries)
{
    // A width w holds 0 to 2^(7w) - 2; all ones means "unknown".
    const struct {
        double value, width;
    } cases[] = {{0, 1},         {126, 1},        {127, 2},        {16382, 2},
                 {16383, 3},     {2097150, 3},    {2097151, 4},    {268435454, 4},
                 {268435455, 5}, {34359738366, 5}, {34359738367, 6}};
    for (const auto &c : cases)
        EXPECT_EQ(EbmlSizeBytes(c.value), c.width) << c.value;
    EXPECT_TRUE(std::isnan(EbmlSizeBytes(NAN)));
}

TEST(ModelHelpers, MeanUintWidths)
{
    EXPECT_EQ(MeanUintBytes(0), 1);
    EXPECT_EQ(MeanUintBytes(255), 1);
    EXPECT_EQ(MeanUintBytes(511), 1.5);             // 256 of 1 byte, 256 of 2
    // (256 + 65280 * 2 + 65536 * 3) / 131072
    EXPECT_EQ(MeanUintBytes(131071), 2.498046875);
}

TEST(ModelHelpers, DecimalDigits)
{
    const struct {
        double x, digits;
    } cases[] = {{0, 1}, {9, 1}, {10, 2}, {99.5, 2}, {999, 3}, {1000, 4}, {1e15, 16}, {-5, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(Digits(c.x), c.digits) << c.x;
    EXPECT_EQ(Digits(NAN), 1);
    EXPECT_EQ(Digits(INFINITY), INFINITY);
}

TEST(ModelHelpers, IntegerPower)
{
    EXPECT_EQ(IntegerPower(3, 0), 1);
    EXPECT_EQ(IntegerPower(2, 10), 1024);
    EXPECT_EQ(IntegerPower(1.5, 8), 25.62890625);
    EXPECT_EQ(IntegerPower(128, 3), 2097152);
}

// Within two units in the last place of glibc's expm1 over the models'
// range, and exact where e^x - 1 is.
TEST(ModelHelpers, ExpMinusOne)
{
    EXPECT_EQ(ExpMinusOne(0), 0);
    EXPECT_EQ(ExpMinusOne(1e-300), 1e-300);
    EXPECT_EQ(ExpMinusOne(-100), -1);
    EXPECT_EQ(ExpMinusOne(800), INFINITY);
    EXPECT_TRUE(std::isnan(ExpMinusOne(NAN)));
    for (double x = -37; x < 700; x = x < 0 ? x * 0.97 + 0.013 : x * 1.013 + 1e-7) {
        double expected = std::expm1(x);
        double ulp = std::nextafter(std::fabs(expected), INFINITY) - std::fabs(expected);
        EXPECT_LE(std::fabs(ExpMinusOne(x) - expected), 2 * ulp) << x;
    }
}

// One audio track given by its rate, as --a-kbps gives it, in a film of
// 3600 frames at 30000/1001 (120.12 s).
AudioPlan TrackByRate(int format, double kbps, double sampleRate)
{
    Inputs in = {};
    in.sizeSource = SIZE_TYPED;
    in.typedSize = 100000;
    in.byFrames = true;
    in.frames = 3600;
    in.fps = 30000.0 / 1001;
    in.audio[0].tracks = 1;
    in.audio[0].format = format;
    in.audio[0].interleave = 1;
    in.audio[0].rate = kbps;
    in.containerSettings.audio[0].sampleRate = sampleRate;
    return PlanStreams(in, 3000, 100000).stream[0];
}

TEST(ModelHelpers, ConstantSizeFramesByTheirRate)
{
    // 384 kbps at 48 kHz: 32 ms frames of 1536 bytes, 120.12 / 0.032 of them.
    AudioPlan ac3 = TrackByRate(FORMAT_AC3, 384, 48000);
    EXPECT_DOUBLE_EQ(ac3.frameBytes, 1536);
    EXPECT_DOUBLE_EQ(ac3.frames, 3753.75);
    EXPECT_EQ(LongerFrameShare(ac3), 0);
    EXPECT_EQ(OddFrameFraction(ac3), 0);
    // AAC's frames vary: a whole count, 1024 samples each.
    EXPECT_EQ(TrackByRate(FORMAT_AAC, 128, 48000).frames, std::ceil(120.12 / (1024 / 48000.0)));
}

// An MP3 frame is 144 * rate / sample rate bytes, rounded down, or a byte
// more (padded) for the share that makes the mean; odd the share at odd size.
TEST(ModelHelpers, FrameParityOfMp3AndAc3Rates)
{
    const struct {
        int format;
        double kbps, sampleRate, longer, odd;
    } cases[] = {
        {FORMAT_MP3_CBR, 160, 48000, 0, 0},           // 480 bytes
        {FORMAT_MP3_CBR, 128, 32000, 0, 0},           // 576
        {FORMAT_MP3_CBR, 128, 44100, 0.9591837, 0.0408163}, // 417.959: 417 odd
        {FORMAT_MP3_CBR, 160, 44100, 0.4489796, 0.4489796}, // 522.449: 523 odd
        {FORMAT_MP3_CBR, 112, 48000, 0, 0},           // 336
        {FORMAT_MP3_CBR, 56, 48000, 0, 0},            // 168
        {FORMAT_AC3, 192, 44100, 0.9591837, 0},       // 835.918 bytes, 417.959 words
        {FORMAT_AC3, 448, 48000, 0, 0},               // 1792
        {FORMAT_EAC3, 192, 44100, 0.9591837, 0},
    };
    for (const auto &c : cases) {
        AudioPlan a = TrackByRate(c.format, c.kbps, c.sampleRate);
        SCOPED_TRACE(testing::Message() << c.format << " " << c.kbps << " " << c.sampleRate);
        EXPECT_NEAR(LongerFrameShare(a), c.longer, 1e-6);
        EXPECT_NEAR(OddFrameFraction(a), c.odd, 1e-6);
    }
}

// Packets counted from a file replace the estimates from the mean size:
// their parity, their one size, and in ffmpeg's Matroska each block's size
// field (here 100 packets, whose size fields are one byte wider in the second
// count: 100 bytes more).
TEST(ModelHelpers, CountedPacketsReplaceTheEstimates)
{
    AudioPlan mp3 = TrackByRate(FORMAT_MP3_CBR, 160, 44100);
    mp3.packets.count = 200;
    mp3.packets.odd = 30;
    EXPECT_EQ(OddFrameFraction(mp3), 0.15);
    EXPECT_NEAR(LongerFrameShare(mp3), 0.4489796, 1e-6);
    mp3.packets.oneSize = true;
    EXPECT_EQ(LongerFrameShare(mp3), 0);

    Inputs in = {};
    in.sizeSource = SIZE_TYPED;
    in.typedSize = 100000;
    in.byFrames = true;
    in.frames = 250;
    in.fps = 25;
    in.audio[0].format = in.audio[1].format = FORMAT_AC3;
    in.containerSettings.added = 1;
    StreamSettings &added = in.containerSettings.addedStream[0];
    added = {STREAM_AUDIO, FORMAT_AAC, 0, 50000, 48000, 0, 0, 0, {100, 50000, 50, {}, false}};
    added.packets.sizeWidths[1] = 100;
    const ContainerModel &model = MKV_FFMPEG.model;
    double twoBytes = model.parts(in, 3000, 100000).part[1].kb;
    added.packets.sizeWidths[1] = 0;
    added.packets.sizeWidths[2] = 100;
    EXPECT_EQ(std::strcmp(model.parts(in, 3000, 100000).part[1].name, "blocks"), 0);
    EXPECT_DOUBLE_EQ((model.parts(in, 3000, 100000).part[1].kb - twoBytes) * 1024, 100);
}

// A stream shorter than the video: its frames and bytes by its own length
// (a commentary of 60 s at 96 kbps beside a film of 120 s: 703.125 KB in
// 60 / (1024 / 48000) = 2812.5, so 2813 frames).
TEST(ModelHelpers, AStreamOfItsOwnLength)
{
    Inputs in = {};
    in.byFrames = true;
    in.frames = 3000;
    in.fps = 25;
    in.containerSettings.added = 1;
    in.containerSettings.addedStream[0] = {STREAM_AUDIO, FORMAT_AAC, 96, 0, 48000, 0, 0, 60, {}};
    AudioPlan commentary = PlanStreams(in, 3000, 100000).stream[2];
    EXPECT_EQ(commentary.frames, 2813);
    EXPECT_EQ(commentary.bytes, 720000);
    EXPECT_EQ(AddedStreamKb(in.containerSettings.addedStream[0], 120, 3000, 25), 703.125);
}

// A film of 1500 frames at 25 fps and 4 KB a frame, no audio, in this video
// format with this many B-frames.
Inputs VideoOnly(int video, int bframes)
{
    Inputs in = {};
    in.sizeSource = SIZE_TYPED;
    in.typedSize = 100000;
    in.byFrames = true;
    in.frames = 1500;
    in.fps = 25;
    in.audio[0].format = in.audio[1].format = FORMAT_AC3;
    in.containerSettings.video = video;
    in.containerSettings.keyint = 60;
    in.containerSettings.bframes = bframes;
    return in;
}

double PartBytes(const ContainerRecord &record, const Inputs &in, const char *name,
                 double kbps = 4096 * 25 * 8 / 1000.0)
{
    OverheadParts parts = record.model.parts(in, kbps, 100000);
    for (int i = 0; i < parts.count; ++i)
        if (std::strcmp(parts.part[i].name, name) == 0)
            return parts.part[i].kb * 1024;
    ADD_FAILURE() << "no part " << name;
    return NAN;
}

// ffmpeg's MP4 writes an sdtp of 12 bytes and one a sample once a packet is
// disposable, as libx265's B-frames nobody refers to are (a real file of
// 1500 frames: 1512 bytes); x264's packets are never marked so, a copy of
// AV1 has lost the marks (the bound holds them), VP9 has no B-frames.
TEST(ModelHelpers, Mp4SdtpOfLibx265)
{
    const struct {
        int video, bframes;
        double sdtp;
    } cases[] = {{VIDEO_HEVC, 3, 1512}, {VIDEO_HEVC, 0, 0}, {VIDEO_H264, 3, 0},
                 {VIDEO_VP9, 3, 0},     {VIDEO_AV1, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << VIDEO_FORMAT_NAMES[c.video] << " " << c.bframes);
        EXPECT_EQ(PartBytes(MP4_FFMPEG, VideoOnly(c.video, c.bframes), "sdtp"), c.sdtp);
    }
    OverheadParts av1 = MP4_FFMPEG.model.parts(VideoOnly(VIDEO_AV1, 0), 800, 100000);
    EXPECT_EQ(av1.uncertaintyKb * 1024, 1512);
    // VP9 and AV1 have no B-frames: no ctts, whatever --bframes says.
    EXPECT_EQ(PartBytes(MP4_FFMPEG, VideoOnly(VIDEO_VP9, 3), "ctts"), 0);
}

// libx265's codec header with its settings text, as each container stores
// it: in real files 2,376 bytes more than x264's in MP4's stsd (and no avc1
// brand), 2,368 more in Matroska's TrackEntry, 2,366 more in AVI's strf.
TEST(ModelHelpers, HeadersOfLibx265)
{
    const struct {
        const ContainerRecord &record;
        double more;
    } cases[] = {{MP4_FFMPEG, 2376 - 4}, {MKV_FFMPEG, 2368}, {MKV_MKVMERGE, 2368},
                 {AVI_FFMPEG, 2366}};
    for (const auto &c : cases) {
        SCOPED_TRACE(CONTAINER_NAMES[c.record.container]);
        EXPECT_EQ(PartBytes(c.record, VideoOnly(VIDEO_HEVC, 0), "headers") -
                      PartBytes(c.record, VideoOnly(VIDEO_H264, 0), "headers"),
                  c.more);
    }
    // mkvmerge also writes the header's NAL units into the first frame and
    // the parameter sets into each later one of the 25 keyframes.
    EXPECT_EQ(PartBytes(MKV_MKVMERGE, VideoOnly(VIDEO_HEVC, 0), "parameter_sets"), 2380 + 24 * 83.5);
    EXPECT_EQ(PartBytes(MKV_FFMPEG, VideoOnly(VIDEO_HEVC, 0), "parameter_sets"), 0);
}

// libsvtav1 shows about every second picture by a packet of 3 bytes: those
// take a 1-byte Matroska size and an AVI pad byte, and the pictures share
// the rest of the payload (so twice the mean: half of them above it as the
// log-logistic spread has it at its median).
TEST(ModelHelpers, Av1PacketsThatShowAHiddenPicture)
{
    StreamPlan plan = PlanStreams(VideoOnly(VIDEO_AV1, 0), 800, 100000);
    EXPECT_DOUBLE_EQ(VideoShownFramePackets(plan), 1500 * 0.49);
    double pictures = 1500 * 0.51;
    double mean = (plan.videoBytes - 1500 * 0.49 * SHOWN_FRAME_BYTES) / pictures;
    EXPECT_DOUBLE_EQ(VideoFramesAbove(plan, mean), pictures / 2);
    StreamPlan h264 = PlanStreams(VideoOnly(VIDEO_H264, 0), 800, 100000);
    EXPECT_EQ(VideoShownFramePackets(h264), 0);
    EXPECT_DOUBLE_EQ(VideoFramesAbove(h264, h264.frameBytes), 750);
    // At 1 KB a frame no picture needs a 3-byte size.
    EXPECT_NEAR(PartBytes(MKV_FFMPEG, VideoOnly(VIDEO_VP9, 0), "blocks", 204.8) -
                    PartBytes(MKV_FFMPEG, VideoOnly(VIDEO_AV1, 0), "blocks", 204.8),
                1500 * 0.49, 0.01);
    EXPECT_DOUBLE_EQ(PartBytes(AVI_FFMPEG, VideoOnly(VIDEO_AV1, 0), "padding") -
                         PartBytes(AVI_FFMPEG, VideoOnly(VIDEO_VP9, 0), "padding"),
                     1500 * 0.49 / 2);
}

// ffmpeg's WebM takes VP9 or AV1 with Opus; every other record every video
// format.
TEST(ModelHelpers, WhatEachContainerTakes)
{
    EXPECT_EQ(FindContainer(CONTAINER_WEBM, MUXER_MKVMERGE), nullptr);
    const ContainerRecord *webm = FindContainer(CONTAINER_WEBM, MUXER_FFMPEG);
    ASSERT_NE(webm, nullptr);
    for (int v = 0; v < VIDEO_FORMAT_COUNT; ++v)
        EXPECT_EQ(webm->videoRefusals[v] == nullptr, v == VIDEO_VP9 || v == VIDEO_AV1) << v;
    for (int f = 0; f < CONTAINER_FORMAT_COUNT; ++f)
        EXPECT_EQ(webm->formats[f].refusal == nullptr, f == FORMAT_OPUS) << f;
    for (const ContainerRecord *r : {&AVI_FFMPEG, &MKV_FFMPEG, &MKV_MKVMERGE, &MP4_FFMPEG})
        for (int v = 0; v < VIDEO_FORMAT_COUNT; ++v)
            EXPECT_EQ(r->videoRefusals[v], nullptr) << CONTAINER_NAMES[r->container] << v;
}

} // namespace
