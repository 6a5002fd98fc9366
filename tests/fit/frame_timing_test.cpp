// The output's frame timing by container and request, the frames the file
// holds, and the rates as typed: against hand-worked values.
#include <gtest/gtest.h>

#include <cstring>

#include "core/frame_timing.h"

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
