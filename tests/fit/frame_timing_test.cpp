// The output's frame timing by container and request, the frames the file
// holds, and the rates as typed: against hand-worked values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/frame_timing.h"
#include "core/readers/frame_list.h"

#include <vector>

namespace {

TEST(FrameTiming, ChosenByTable)
{
    const struct {
        ContainerKind container;
        long long askedNum, askedDen;
        const char *mode;
        long long num, den;
    } cases[] = {
        {CONTAINER_MP4, 0, 0, "passthrough", 0, 0},
        {CONTAINER_MKV, 0, 0, "passthrough", 0, 0},
        // AVI stores one rate: the source's, the gaps as empty chunks.
        {CONTAINER_AVI, 0, 0, "passthrough", 30000, 1001},
        {CONTAINER_MP4, 25, 1, "cfr", 25, 1},
        {CONTAINER_AVI, 24000, 1001, "cfr", 24000, 1001},
    };
    for (const auto &c : cases) {
        FrameTiming timing = ChooseFrameTiming(c.container, 30000, 1001, c.askedNum, c.askedDen);
        EXPECT_STREQ(timing.mode, c.mode) << c.container << " " << c.askedNum;
        EXPECT_EQ(timing.rateNum, c.num);
        EXPECT_EQ(timing.rateDen, c.den);
    }
}

TEST(FrameTiming, AviHoldsAChunkForEachSlot)
{
    FrameTiming avi = ChooseFrameTiming(CONTAINER_AVI, 30, 1, 0, 0);
    // 16 s at 30 fps are 480 slots, whatever 300 frames were encoded.
    EXPECT_EQ(FramesHeld(avi, CONTAINER_AVI, 16, 300), 480);
    FrameTiming mkv = ChooseFrameTiming(CONTAINER_MKV, 30, 1, 0, 0);
    EXPECT_EQ(FramesHeld(mkv, CONTAINER_MKV, 16, 300), 300);
}

// 240 frames at 30 fps, then 240 at 60 fps from 8 s on.
std::vector<double> ThirtyThenSixty()
{
    std::vector<double> times;
    for (int n = 0; n < 480; ++n)
        times.push_back(n < 240 ? n / 30.0 : 8 + (n - 240) / 60.0);
    return times;
}

TEST(FrameTiming, AviTakesARateAtWhichEachFrameHasASlot)
{
    std::vector<double> times = ThirtyThenSixty();
    // At their mean, 40 fps, frames 1/60 s apart share slots; at 48 and 50
    // (0.8 and 0.83 slots apart) and 59.94 some still do; at 60 none.
    FrameTiming timing = ChooseFrameTiming(CONTAINER_AVI, 40, 1, 0, 0, times.data(), (long)times.size());
    EXPECT_STREQ(timing.mode, "passthrough");
    EXPECT_EQ(timing.rateNum, 60);
    EXPECT_EQ(timing.rateDen, 1);
    // Its own rate where that holds them, as without the times.
    timing = ChooseFrameTiming(CONTAINER_AVI, 60, 1, 0, 0, times.data(), (long)times.size());
    EXPECT_EQ(timing.rateNum, 60);
    // Matroska keeps the times whatever they are.
    timing = ChooseFrameTiming(CONTAINER_MKV, 40, 1, 0, 0, times.data(), (long)times.size());
    EXPECT_EQ(timing.rateDen, 0);
}

TEST(FrameTiming, AviRefusesFramesOfOneTime)
{
    std::vector<double> times = ThirtyThenSixty();
    times[300] = times[299];
    FrameTiming timing = ChooseFrameTiming(CONTAINER_AVI, 40, 1, 0, 0, times.data(), (long)times.size());
    EXPECT_EQ(timing.mode, nullptr);
    EXPECT_EQ(timing.closest, 0);
    // The common rate nearest 40 fps by ratio: 48 (1.2 times), not 30 (1.33).
    EXPECT_EQ(timing.rateNum, 48);
    EXPECT_EQ(timing.rateDen, 1);
    // Asked for a constant rate, the times do not matter.
    EXPECT_STREQ(ChooseFrameTiming(CONTAINER_AVI, 40, 1, 30, 1, times.data(), (long)times.size()).mode, "cfr");
}

TEST(FrameTiming, TheFirstFrameTheEncodeLacks)
{
    // The source at 30000/1001 fps in Matroska's milliseconds; the encode on
    // its grid of 1001/30000 s, as ffmpeg places it.
    const double tick = 1001 / 30000.0;
    std::vector<double> source, whole;
    for (int n = 0; n < 100; ++n) {
        source.push_back(floor(n * tick * 1000 + 0.5) / 1000);
        whole.push_back(n * tick);
    }
    const struct {
        std::vector<int> dropped;
        long first;
    } cases[] = {{{}, -1}, {{30}, 30}, {{0}, 0}, {{99}, 99}, {{40, 41, 70}, 40}};
    for (const auto &c : cases) {
        std::vector<double> encoded;
        for (int n = 0; n < 100; ++n)
            if (std::find(c.dropped.begin(), c.dropped.end(), n) == c.dropped.end())
                encoded.push_back(whole[n]);
        EXPECT_EQ(FirstMissingFrame(source.data(), (long)source.size(), encoded.data(),
                                    (long)encoded.size(), tick),
                  c.first)
            << c.first;
    }
}

TEST(FrameTiming, AFrameListAsFfmpegWritesIt)
{
    // ffmpeg's framecrc of a first pass: packets in coded order, B-frames
    // before the P-frame they precede in time.
    const char text[] = "#software: Lavf59.27.100\n#tb 0: 1/25\n#media_type 0: video\n"
                        "#codec_id 0: h264\n#dimensions 0: 320x180\n#sar 0: 1/1\n"
                        "0,         -2,          0,        1,     3613, 0x78a88e80, S=1,        8\n"
                        "0,         -1,          1,        1,     1054, 0xf80d0f55, F=0x0, S=1,        8\n"
                        "0,          0,          5,        1,     1385, 0x1058ba55, F=0x0, S=1,        8\n"
                        "0,          1,          3,        1,      627, 0xdcec39bd, F=0x0\n";
    long room = FrameListRoom(text, (long)strlen(text));
    std::vector<double> times((size_t)room);
    FrameList list = ReadFrameList(text, (long)strlen(text), times.data(), room);
    ASSERT_EQ(list.frames, 4);
    EXPECT_DOUBLE_EQ(list.tick, 0.04);
    EXPECT_DOUBLE_EQ(times[0], 0);
    EXPECT_DOUBLE_EQ(times[1], 0.04);
    EXPECT_DOUBLE_EQ(times[2], 0.12);
    EXPECT_DOUBLE_EQ(times[3], 0.2);
    // No time base: no list.
    const char bare[] = "0,          0,          0,        1,     3613, 0x78a88e80\n";
    EXPECT_EQ(ReadFrameList(bare, (long)strlen(bare), times.data(), room).frames, 0);
}

TEST(FrameTiming, RatesAsTyped)
{
    long long num, den;
    ASSERT_TRUE(ReadRateFraction("24000/1001", &num, &den));
    EXPECT_EQ(num, 24000);
    EXPECT_EQ(den, 1001);
    ASSERT_TRUE(ReadRateFraction("23.976", &num, &den));
    EXPECT_EQ(num, 23976);
    EXPECT_EQ(den, 1000);
    EXPECT_FALSE(ReadRateFraction("25fps", &num, &den));
    EXPECT_FALSE(ReadRateFraction("0", &num, &den));
}

} // namespace
