// ffmpeg's transport streams against numbers worked by hand from how its
// muxer writes them: the tables and PCRs by the frames, the audio's PES,
// the frames of a first pass, and the bounds of what the inputs cannot tell.
#include <cmath>
#include <cstring>
#include <vector>
#include <gtest/gtest.h>
#include "core/containers/container_registry.h"
#include "core/readers/subtitle_stream.h"
#include "core/readers/first_pass_log.h"

namespace {

// 1500 frames at 25 fps (60 s), 25 keyframes, 4 KB a frame; no audio.
Inputs Film(int bframes)
{
    Inputs in = {};
    in.sizeSource = SIZE_TYPED;
    in.typedSize = 100000;
    in.byFrames = true;
    in.frames = 1500;
    in.fps = 25;
    in.audio[0].format = in.audio[1].format = FORMAT_AC3;
    in.containerSettings.video = VIDEO_H264;
    in.containerSettings.keyint = 60;
    in.containerSettings.bframes = bframes;
    return in;
}

const double KBPS = 4096 * 25 * 8 / 1000.0;

double Part(const OverheadParts &parts, const char *name)
{
    for (int i = 0; i < parts.count; ++i)
        if (std::strcmp(parts.part[i].name, name) == 0)
            return parts.part[i].kb * 1024;
    ADD_FAILURE() << "no part " << name;
    return NAN;
}

OverheadParts Parts(const ContainerRecord &record, const Inputs &in)
{
    return record.model.parts(in, KBPS, 100000);
}

// A PAT and PMT every 3 frames (0.12 s, the first past 0.1 s): 500, and each
// of the 24 keyframes after the first off the period adds 1 - r/3 for r of
// 0, 1, 2 frames early, a third on average; an SDT every 13 frames (0.52 s):
// 116. A PCR every 2 frames (80 ms): 750, and half the keyframes off them.
// No B-frames: a PTS alone in every PES. A 6-byte delimiter per frame, 35
// bytes of parameter sets per keyframe.
TEST(TransportStream, TablesAndPcrsByTheFrames)
{
    for (const ContainerRecord *record : {&TS_FFMPEG, &M2TS_FFMPEG}) {
        SCOPED_TRACE(CONTAINER_NAMES[record->container]);
        OverheadParts parts = Parts(*record, Film(0));
        double pats = 500 + 24.0 / 3;
        EXPECT_DOUBLE_EQ(Part(parts, "tables"), (2 * pats + 116) * 188);
        EXPECT_DOUBLE_EQ(Part(parts, "pcr"), (750 + 12) * 6);
        EXPECT_DOUBLE_EQ(Part(parts, "adaptation"), (750 + 12) * 2);
        EXPECT_DOUBLE_EQ(Part(parts, "pes_headers"), 1500 * 14);
        EXPECT_DOUBLE_EQ(Part(parts, "annexb"), 1500 * 6 + 25 * 35);
        EXPECT_DOUBLE_EQ(Part(parts, "frame_headers"), 0);
    }
    // M2TS: the same and a 4-byte header before every packet, and half a
    // unit of 32 null packets at the end.
    OverheadParts ts = Parts(TS_FFMPEG, Film(0)), m2ts = Parts(M2TS_FFMPEG, Film(0));
    double tablePackets = Part(ts, "tables") / 188;
    double packets = Part(ts, "packet_headers") / 4;
    EXPECT_DOUBLE_EQ(Part(m2ts, "packet_headers"), packets * 8 + tablePackets * 4);
    EXPECT_DOUBLE_EQ(Part(m2ts, "padding"), 15.5 * 192);
    EXPECT_DOUBLE_EQ(packets * 184, 1500 * 4096 + Part(ts, "pes_headers") + Part(ts, "annexb") +
                                        Part(ts, "pcr") + Part(ts, "adaptation") +
                                        Part(ts, "stuffing"));
    // Each frame's packets carry it, its PES header, delimiter and
    // adaptation fields, and the stuffing fills the last; 4 KB frames
    // spread over 20 or more packets leave the last about half filled.
    EXPECT_NEAR(Part(ts, "stuffing") / 1500, 91.5, 1);
}

// Frames of a terabyte end anywhere in their last packet: half of it less
// half a byte, counted at once; a rate that is no number gives none; a
// target too small for the rest (a rate below 0) a packet a frame, as the
// other models count it finite.
TEST(TransportStream, FramesOfAnySize)
{
    double kbps = 1e12 * 25 * 8 / 1000.0; // 1 TB a frame
    OverheadParts huge = TS_FFMPEG.model.parts(Film(0), kbps, 1e12);
    EXPECT_NEAR(Part(huge, "stuffing") / 1500, 91.5, 1e-3 * 91.5);
    OverheadParts none = TS_FFMPEG.model.parts(Film(0), NAN, 1e5);
    EXPECT_TRUE(std::isnan(Part(none, "stuffing")));
    OverheadParts below = TS_FFMPEG.model.parts(Film(0), -100, 1e5);
    EXPECT_TRUE(std::isfinite(Part(below, "packet_headers")));
    EXPECT_DOUBLE_EQ(Part(below, "packet_headers"), 1500 * 4);
}

// Without the frames' sizes and places: two standard deviations of an
// evenly spread stuffing (183 / sqrt 12 bytes a frame) and of the tables
// at the keyframes (0.27 of a pair each), with B-frames of the frames that
// carry a PTS alone (0.04 of the frames at 5 bytes); M2TS's half unit.
TEST(TransportStream, BoundsOfWhatTheInputsCannotTell)
{
    double even = 2 * 183 / std::sqrt(12.0) * std::sqrt(1500.0);
    double tables = 2 * 0.27 * std::sqrt(25.0) * 2 * 188;
    EXPECT_NEAR(Parts(TS_FFMPEG, Film(0)).uncertaintyKb * 1024, even + tables, 1e-6);
    EXPECT_NEAR(Parts(TS_FFMPEG, Film(3)).uncertaintyKb * 1024, even + tables + 1500 * 0.04 * 5,
                1e-6);
    EXPECT_NEAR(Parts(M2TS_FFMPEG, Film(0)).uncertaintyKb * 1024, even + tables + 15.5 * 192, 1e-6);
    // With B-frames and x264, 0.89 of the frames carry a DTS as well.
    EXPECT_DOUBLE_EQ(Part(Parts(TS_FFMPEG, Film(3)), "pes_headers"), 1500 * 14 + 1500 * 0.89 * 5);
}

// An audio track given by its frames: AC3 of 768 bytes, 3 to a PES (4 pass
// 2930 bytes), 13 packets each with the header (14; M2TS's AC3 17) and the
// random access flag (2); AAC of 128 kbps at 48 kHz, 341.3 bytes and ADTS
// 7, 8 to a PES; MP3 at 32 kbps and 48 kHz, 96 bytes: 30 would fit, but a
// PES holds the frames that start within 0.35 s, 15 of 24 ms; Opus of 20 ms
// and 320 bytes, 5 to a PES (a sixth would make 120 ms), each with a
// control header of 2 + 1 + 1 bytes, the first and the last 2 more.
TEST(TransportStream, AudioFramesGatheredIntoPes)
{
    const struct {
        int format;
        double frames, frameBytes, perPes, tsHeader, m2tsHeader, adts;
    } cases[] = {
        {FORMAT_AC3, 300, 768, 3, 14, 17, 0},
        {FORMAT_AAC, 296, 1024.0 / 3, 8, 14, 14, 7},
        {FORMAT_MP3_CBR, 300, 96, 15, 14, 14, 0},
        {FORMAT_OPUS, 300, 320, 5, 14, 14, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        Inputs film = Film(0), in = Film(0);
        in.audio[0].tracks = 1;
        in.audio[0].format = c.format;
        in.audio[0].bySize = true;
        in.audio[0].size = c.frames * c.frameBytes / 1024;
        in.containerSettings.audio[0].sampleRate = 48000;
        in.containerSettings.audio[0].frames = c.frames;
        double pes = std::ceil(c.frames / c.perPes);
        for (const ContainerRecord *record : {&TS_FFMPEG, &M2TS_FFMPEG}) {
            double header = record == &TS_FFMPEG ? c.tsHeader : c.m2tsHeader;
            OverheadParts with = Parts(*record, in), without = Parts(*record, film);
            EXPECT_DOUBLE_EQ(Part(with, "pes_headers") - Part(without, "pes_headers"), pes * header);
            EXPECT_DOUBLE_EQ(Part(with, "adaptation") - Part(without, "adaptation"), pes * 2);
            EXPECT_DOUBLE_EQ(Part(with, "frame_headers"),
                             c.frames * c.adts + (c.format == FORMAT_OPUS ? 4 : 0));
            double full = std::ceil((c.perPes * (c.frameBytes + c.adts) + header + 2) / 184);
            double rest = c.frames - (pes - 1) * c.perPes;
            double last = std::ceil((rest * (c.frameBytes + c.adts) + header + 2) / 184);
            double perPacket = record == &TS_FFMPEG ? 4 : 8;
            EXPECT_NEAR(Part(with, "packet_headers") - Part(without, "packet_headers"),
                        ((pes - 1) * full + last) * perPacket, 1e-6);
        }
    }
}

// With the first pass, each frame in coded order: 12 frames, keyframes at
// 0 (an IDR picture) and 7 (an open GOP's I), the rest P but for two b
// frames shown at their DTS (display number = coded place - the delay of 1).
TEST(TransportStream, TheFramesOfAFirstPass)
{
    std::vector<FirstPassFrame> frames(12);
    const double display[12] = {0, 2, 1, 3, 4, 6, 5, 7, 8, 9, 10, 11};
    for (int i = 0; i < 12; ++i)
        frames[i] = {display[i], i == 4 ? 8.0 : 1.0, i == 0 ? 'I' : i == 7 ? 'i' : 'P',
                     i == 0 || i == 7, true};
    FirstPass log = {};
    log.frames = 12;
    log.keyframes = 2;
    log.delayFrames = 1;
    log.bits = 19;
    log.frame = frames.data();
    Inputs in = Film(3);
    in.frames = 12;
    in.containerSettings.firstPass = &log;
    // 19 KB: 1 KB frames and one of 8 KB.
    OverheadParts parts = TS_FFMPEG.model.parts(in, 19 * 1024 * 8 * 25 / 12 / 1000.0, 1000);
    // PAT and PMT at 0, 3, 6, at the keyframe 7 and at 10; an SDT at 0.
    EXPECT_DOUBLE_EQ(Part(parts, "tables"), (2 * 5 + 1) * 188);
    // PCRs at 0, 2, 4, 6, 8, 10 and the keyframe 7.
    EXPECT_DOUBLE_EQ(Part(parts, "pcr"), 7 * 6);
    // Frames 2 and 6 (displayed at 1 and 5) carry a PTS alone.
    EXPECT_DOUBLE_EQ(Part(parts, "pes_headers"), 12 * 14 + 10 * 5);
    // The parameter sets before the IDR picture alone.
    EXPECT_DOUBLE_EQ(Part(parts, "annexb"), 12 * 6 + 35);
    // The second pass's sizes are not the first's: the stuffing's bound
    // stays, the others go.
    EXPECT_NEAR(parts.uncertaintyKb * 1024, 2 * 183 / std::sqrt(12.0) * std::sqrt(12.0), 1e-6);
}

// What ffmpeg 5.1 writes into a transport stream: H.264 and HEVC (no stream
// type for VP9 or AV1); of the audio formats all but FLAC, which goes in
// as private data; no text subtitles, PGS in M2TS alone; no attachments or
// chapters.
TEST(TransportStream, WhatItTakes)
{
    for (const ContainerRecord *record : {&TS_FFMPEG, &M2TS_FFMPEG}) {
        SCOPED_TRACE(CONTAINER_NAMES[record->container]);
        EXPECT_EQ(FindContainer(record->container, MUXER_FFMPEG), record);
        EXPECT_EQ(FindContainer(record->container, MUXER_MKVMERGE), nullptr);
        for (int v = 0; v < VIDEO_FORMAT_COUNT; ++v)
            EXPECT_EQ(record->videoRefusals[v] == nullptr, v == VIDEO_H264 || v == VIDEO_HEVC) << v;
        for (int f = 0; f < CONTAINER_FORMAT_COUNT; ++f)
            EXPECT_EQ(record->formats[f].refusal == nullptr, f != FORMAT_FLAC) << f;
        for (int s = 0; s < SUBTITLE_FORMATS; ++s)
            EXPECT_EQ(record->subtitleRefusals[s] == nullptr,
                      s == SUBTITLES_PGS && record == &M2TS_FFMPEG) << s;
        EXPECT_FALSE(record->takesAttachments);
        EXPECT_FALSE(record->takesChapters);
    }
}

// A .sup's display sets: a PES per segment, each with a random access
// flag; of each set all segments but the picture in a packet of their own.
TEST(TransportStream, PgsSegments)
{
    Inputs film = Film(0), in = Film(0);
    in.containerSettings.added = 1;
    StreamSettings &pgs = in.containerSettings.addedStream[0];
    pgs.kind = STREAM_SUBTITLE;
    pgs.format = SUBTITLES_PGS;
    pgs.subtitle.format = SUBTITLES_PGS;
    pgs.subtitle.events = 20;   // 10 pictures and the 10 sets that clear them
    pgs.subtitle.packets = 80;  // 5 segments a picture, 3 a clearing
    pgs.frames = 20;
    pgs.payloadBytes = 10 * 4000 + 10 * 30;
    OverheadParts with = Parts(M2TS_FFMPEG, in), without = Parts(M2TS_FFMPEG, film);
    EXPECT_DOUBLE_EQ(Part(with, "pes_headers") - Part(without, "pes_headers"), 80 * 14);
    EXPECT_DOUBLE_EQ(Part(with, "adaptation") - Part(without, "adaptation"), 80 * 2);
    // 60 packets of the small segments, and the sets' bytes with their
    // headers and flags over whole packets, the last of each half filled.
    double packets = 60 + (40300 + 20 * 16) / 184.0 + 20 / 2.0;
    EXPECT_NEAR(Part(with, "packet_headers") - Part(without, "packet_headers"), packets * 8, 1e-6);
}

// Blu-ray's players: video to 40 Mbps, the whole file to 48 Mbps; other
// containers have no such limits.
TEST(TransportStream, PlayersLimits)
{
    const PlayerLimits *limits = M2TS_FFMPEG.playerLimits;
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(limits->videoKbps, 40000);
    EXPECT_EQ(limits->muxKbps, 48000);
    for (int c = 0; c < CONTAINER_KINDS; ++c)
        for (int m = 0; m < MUXER_KINDS; ++m) {
            const ContainerRecord *record = FindContainer((ContainerKind)c, (MuxerKind)m);
            if (record) {
                EXPECT_EQ(record->playerLimits != nullptr, c == CONTAINER_M2TS) << c;
            }
        }
}

} // namespace
