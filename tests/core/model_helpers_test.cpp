// The container models' helpers against hand-worked values: the widths of
// Matroska's sizes at their boundaries, the digits of the statistics tags,
// the frame sizes of constant-rate audio and their parity, and the math that
// must give the same bits on every target.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "core/containers/chapter_list.h"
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

TEST(ModelHelpers, UintWidthsAtTheirBoundaries)
{
    const struct {
        double value, width;
    } cases[] = {{0, 1}, {255, 1}, {256, 2}, {65535, 2}, {65536, 3}, {4294967295, 4},
                 {4294967296, 5}, {1099511627775, 5}, {1099511627776, 6}};
    for (const auto &c : cases)
        EXPECT_EQ(UintBytes(c.value), c.width) << c.value;
}

TEST(ModelHelpers, ChapterTitles)
{
    EXPECT_EQ(ChapterTitleBytes(0), 10);  // Chapter 01
    EXPECT_EQ(ChapterTitleBytes(98), 10); // Chapter 99
    EXPECT_EQ(ChapterTitleBytes(99), 11); // Chapter 100
    EXPECT_EQ(ChapterTitleBytes(9998), 12);
    EXPECT_EQ(ChapterStartSeconds(3, 12, 60), 15);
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

// A video of 10 s (250 frames at 25), the streams besides it to be given.
Inputs TenSeconds()
{
    Inputs in = {};
    in.sizeSource = SIZE_TYPED;
    in.typedSize = 700;
    in.byFrames = true;
    in.frames = 250;
    in.fps = 25;
    in.audio[0].format = in.audio[1].format = FORMAT_AC3;
    in.containerSettings.keyint = 250;
    return in;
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

    Inputs in = TenSeconds();
    in.typedSize = 100000;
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
    Inputs in = TenSeconds();
    in.typedSize = 100000;
    in.frames = 1500;
    in.containerSettings.video = video;
    in.containerSettings.keyint = 60;
    in.containerSettings.bframes = bframes;
    return in;
}

// The bytes of one part of a model's overhead for a video at kbps in a file
// of fileKb.
double PartBytes(const ContainerRecord &record, const Inputs &in, const char *name,
                 double kbps = 4096 * 25 * 8 / 1000.0, double fileKb = 100000)
{
    OverheadParts parts = record.model.parts(in, kbps, fileKb);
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
// brand), 2,368 more in ffmpeg's Matroska TrackEntry (2,297 in mkvmerge's
// of libx265's own stream, whose hvcC it builds), 2,366 more in AVI's strf.
TEST(ModelHelpers, HeadersOfLibx265)
{
    const struct {
        const ContainerRecord &record;
        double more;
    } cases[] = {{MP4_FFMPEG, 2376 - 4}, {MKV_FFMPEG, 2368}, {MKV_MKVMERGE, 2297},
                 {AVI_FFMPEG, 2366}};
    for (const auto &c : cases) {
        SCOPED_TRACE(CONTAINER_NAMES[c.record.container]);
        EXPECT_EQ(PartBytes(c.record, VideoOnly(VIDEO_HEVC, 0), "headers") -
                      PartBytes(c.record, VideoOnly(VIDEO_H264, 0), "headers"),
                  c.more);
    }
    // From a source whose codec header alone holds them, mkvmerge also
    // writes the header's NAL units into the first frame and the parameter
    // sets into each later one of the 25 keyframes: libx265's own stream
    // has them there already, so they bound what the options cannot tell.
    const struct {
        const ContainerRecord &record;
        int video;
        double bound;
    } bounds[] = {{MKV_MKVMERGE, VIDEO_HEVC, 2380 + 24 * 83.5}, {MKV_MKVMERGE, VIDEO_H264, 0},
                  {MKV_FFMPEG, VIDEO_HEVC, 0}};
    for (const auto &b : bounds)
        EXPECT_EQ(b.record.model.parts(VideoOnly(b.video, 0), 800, 100000).uncertaintyKb * 1024,
                  b.bound);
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

// Chapters and attachments against files of 10 s that ffmpeg 5.1 and
// mkvmerge 74 wrote, the element or boxes read byte by byte.
TEST(ModelHelpers, ChaptersAsTheMuxersWriteThem)
{
    const struct {
        const ContainerRecord *record;
        int chapters;
        double audioTracks, bytes;
    } cases[] = {
        // Chapters (6 + 212): CRC-32 (6), EditionEntry (10 + 196): the
        // default flag (4), atoms of 35, 38, 39, 40 and 40 bytes.
        {&MKV_FFMPEG, 5, 0, 218},
        // Chapters (5 + 74): EditionEntry (3 + 71) with its flags and UID
        // (23) and one atom (48); the Void after them (103).
        {&MKV_MKVMERGE, 1, 0, 182},
        {&MKV_MKVMERGE, 5, 0, 390},
        // The chapter track (539), a tref in the video's and the audio's trak
        // (2 * 20), the samples (5 * 24) and chpl (112): 811 bytes in a file
        // whose chapters were all 2 s, one stts entry; the model gives each
        // chapter its own length, 4 entries more.
        {&MP4_FFMPEG, 5, 1, 811 + 4 * 8},
        // 300 chapters, 100 on of 11 bytes: sample sizes in stsz, chpl of 255.
        // 15770 bytes with 200 stts entries (chapters of 33 and 34 ms).
        {&MP4_FFMPEG, 300, 0, 15770 + 100 * 8},
    };
    for (const auto &c : cases) {
        Inputs in = TenSeconds();
        in.audio[0].tracks = c.audioTracks;
        in.audio[0].rate = 192;
        in.containerSettings.audio[0].sampleRate = 48000;
        in.containerSettings.chapters = c.chapters;
        SCOPED_TRACE(testing::Message() << c.record->container << " " << c.record->muxer << " "
                                        << c.chapters);
        EXPECT_DOUBLE_EQ(PartBytes(*c.record, in, "chapters", 500, 700), c.bytes);
    }
}

TEST(ModelHelpers, AttachmentsAsTheMuxersWriteThem)
{
    Inputs in = TenSeconds();
    ContainerSettings &settings = in.containerSettings;
    settings.added = 2;
    settings.addedStream[0].kind = settings.addedStream[1].kind = STREAM_ATTACHMENT;
    // font1.ttf (30000 bytes) and SomeFont-Bold.otf (12345) as
    // application/x-truetype-font and application/vnd.ms-opentype: an
    // Attachments of 7 + 42483 bytes, the files' data 42345 of them.
    settings.addedStream[0].payloadBytes = 30000;
    settings.addedStream[0].nameBytes = 9;
    settings.addedStream[0].mimeBytes = 27;
    settings.addedStream[1].payloadBytes = 12345;
    settings.addedStream[1].nameBytes = 17;
    settings.addedStream[1].mimeBytes = 27;
    EXPECT_DOUBLE_EQ(PartBytes(MKV_FFMPEG, in, "attachments", 500, 700), 145);
    // mkvmerge: blob.bin (5000 bytes) as application/octet-stream, no CRC-32:
    // 6 + 5057 bytes.
    settings.added = 1;
    settings.addedStream[0] = settings.addedStream[1];
    settings.addedStream[0].payloadBytes = 5000;
    settings.addedStream[0].nameBytes = 8;
    settings.addedStream[0].mimeBytes = 24;
    EXPECT_DOUBLE_EQ(PartBytes(MKV_MKVMERGE, in, "attachments", 500, 700), 63);
    // Its share: the AttachedFile's elements around the data (4 + 5053 - 5000).
    EXPECT_DOUBLE_EQ(MKV_MKVMERGE.model.parts(in, 500, 700).streamKb[3] * 1024, 57);
}

// A video alone of 600 s (15000 frames at 25, a keyframe each 250: 60).
Inputs TenMinutes()
{
    Inputs in = TenSeconds();
    in.frames = 15000;
    in.typedSize = 40000;
    return in;
}

// The clusters: one at each of the 60 keyframes, and 1 / (e^(t/10) - 1) more
// per 10 s interval for a cluster's limit of t seconds: 5 s, or the time the
// muxer's largest cluster takes to fill when that is shorter (ffmpeg's 5 MiB
// at 20000 kbps: 2.097152 s; mkvmerge's 1.5 MB at 5000 kbps: 2.4 s). Each:
// ID (4), size (3 bytes, 4 past 2 MB), ffmpeg's CRC-32 (6), Timestamp's ID
// and size (2), and its value, 2.8903468494219178 bytes on average over
// 0 to 600000 ms.
TEST(ModelHelpers, ClustersByHand)
{
    const struct {
        const ContainerRecord *record;
        double videoKbps, clusters, clusterBytes;
    } cases[] = {
        {&MKV_FFMPEG, 500, 152.48964495220787, 4 + 3 + 6 + 2 + 2.8903468494219178},
        {&MKV_FFMPEG, 20000, 317.1501031115121, 4 + 4 + 6 + 2 + 2.8903468494219178},
        {&MKV_MKVMERGE, 5000, 281.198849577614, 4 + 3 + 0 + 2 + 2.8903468494219178},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.videoKbps);
        double bytes = PartBytes(*c.record, TenMinutes(), "clusters", c.videoKbps, 40000);
        EXPECT_NEAR(bytes, c.clusters * c.clusterBytes, 1e-9 * bytes);
    }
}

// ffmpeg's Cues for the video alone: 60 cue points of 13 bytes of IDs and
// sizes, the time (2.8903 bytes on average), the cluster's position
// (3.5888 over 0 to 40960000 bytes) and a relative position of 1 byte
// (the keyframe first in its cluster): 1228.748 bytes; the Cues' ID (4),
// size (2) and CRC-32 (6).
TEST(ModelHelpers, CuesByHand)
{
    double points = 60 * (13 + 2.8903468494219178 + 3.588793760039215 + 1);
    EXPECT_NEAR(PartBytes(MKV_FFMPEG, TenMinutes(), "cues", 500, 40000), 4 + 2 + 6 + points, 1e-9);
}

// ffmpeg's MP4 with the video alone: a chunk per MiB (37.5 MB at 500 kbps:
// 36), each an stco entry (4) and an stsc entry (12), after the two tables'
// headers (16 each). With B-frames, ctts may hold 0.27 to 0.99 entries of 8
// bytes per frame: the bound is 0.72 * 15000 * 8 bytes.
TEST(ModelHelpers, Mp4ChunksAndBoundByHand)
{
    Inputs in = TenMinutes();
    in.containerSettings.bframes = 0;
    EXPECT_EQ(PartBytes(MP4_FFMPEG, in, "chunks", 500, 40000), 16 + 36 * 4 + 16 + 36 * 12);
    EXPECT_EQ(MP4_FFMPEG.model.parts(in, 500, 40000).uncertaintyKb, 0);
    in.containerSettings.bframes = 3;
    EXPECT_NEAR(MP4_FFMPEG.model.parts(in, 500, 40000).uncertaintyKb * 1024, 0.72 * 15000 * 8,
                1e-6);
}

// E-AC3 at 192 kbps and 44.1 kHz copied into AVI for 10 s: 287.109375
// frames, 3134 ticks of 90 kHz each as the raw demuxer times them (1536
// samples), so 9.99780859375 s; a chunk per byte of the first frame's rate
// (834 bytes per 1536 samples): 239396.2156677246 chunks, and the video's 250.
TEST(ModelHelpers, EmptyChunksOfEac3InAviByHand)
{
    Inputs in = TenSeconds();
    in.audio[0].tracks = 1;
    in.audio[0].format = FORMAT_EAC3;
    in.audio[0].rate = 192;
    in.containerSettings.audio[0].sampleRate = 44100;
    in.containerSettings.bframes = 0;
    EXPECT_NEAR(PartBytes(AVI_FFMPEG, in, "chunk_headers", 500, 700), (250 + 239396.2156677246) * 8, 1e-6);
}

// A mean frame size within 1 % of a whole step is taken as all frames of
// one size: a measured mean is never exact. AC3 pads at 44.1 kHz alone; a
// CBR MP3 of a known sample rate has the padding of the standard rate
// nearest its mean (128 kbps at 44.1 kHz: 417 bytes, 40/41 of them padded).
TEST(ModelHelpers, FramesOfOneSizeNearAWholeStep)
{
    const struct {
        int format;
        double sampleRate, frameBytes, longer;
    } cases[] = {
        {FORMAT_MP3_CBR, 0, 417.005, 0},       {FORMAT_MP3_CBR, 0, 417.015, 0.015},
        {FORMAT_MP3_CBR, 0, 417.985, 0.985},   {FORMAT_MP3_CBR, 0, 417.995, 0},
        {FORMAT_MP3_CBR, 44100, 417.5, 1 - 0.04081632653061229},
        {FORMAT_MP3_CBR, 48000, 417.5, 0},     // 128 kbps at 48 kHz: 384 bytes, never padded
        {FORMAT_AC3, 44100, 836.01, 0},        {FORMAT_AC3, 44100, 836.03, 0.015},
        {FORMAT_AC3, 48000, 836.03, 0},        {FORMAT_AC3, 32000, 1201, 0},
    };
    for (const auto &c : cases) {
        AudioPlan a = {};
        a.format = c.format;
        a.sampleRate = c.sampleRate;
        a.frameBytes = c.frameBytes;
        EXPECT_NEAR(LongerFrameShare(a), c.longer, 1e-9) << c.frameBytes;
    }
}

// x264's frame sizes as a log-logistic law of power 8 about their mean: the
// share above a size is 1 / (1 + (size / mean)^8).
TEST(ModelHelpers, VideoFramesAboveASize)
{
    StreamPlan p = {};
    p.video = VIDEO_H264;
    p.N = 257 * 4;
    p.frameBytes = 10000;
    p.videoBytes = p.N * p.frameBytes;
    EXPECT_DOUBLE_EQ(VideoFramesAbove(p, 20000), 4);        // 2^8 = 256
    EXPECT_DOUBLE_EQ(VideoFramesAbove(p, 10000), 257 * 2);  // half
    EXPECT_DOUBLE_EQ(VideoFramesAbove(p, 5000), 256 * 4);
}

// ffmpeg's MP4 interleaving by hand: 10 video frames at 10 fps and an AC3
// track of 10 frames of 0.1 s. x264 with B-frames starts decoding two frames
// early (at -0.2 s), and ffmpeg writes the packets in order of decoding
// time, the video first at a tie: V V V A V A ... V A A A. The video's runs
// of 3, 1, 1, 1, 1, 1, 1, 1 and the audio's of 1 (7 times) and 3: 8 chunks
// each, two stsc entries each: 2 * (16 + 8 * 4 + 16 + 2 * 12) bytes. Without
// B-frames they alternate one by one: 10 chunks and one entry each.
TEST(ModelHelpers, Mp4InterleavingByHand)
{
    Inputs in = TenSeconds();
    in.frames = 10;
    in.fps = 10;
    in.audio[0].tracks = 1;
    in.audio[0].rate = 192;
    in.containerSettings.keyint = 10;
    in.containerSettings.audio[0].sampleRate = 48000;
    in.containerSettings.audio[0].frameSamples = 4800;
    in.containerSettings.bframes = 3;
    EXPECT_EQ(PartBytes(MP4_FFMPEG, in, "chunks", 500, 700), 2 * (16 + 8 * 4 + 16 + 2 * 12));
    in.containerSettings.bframes = 0;
    EXPECT_EQ(PartBytes(MP4_FFMPEG, in, "chunks", 500, 700), 2 * (16 + 10 * 4 + 16 + 1 * 12));
}

} // namespace
