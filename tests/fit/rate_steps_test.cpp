// The corrective passes' rates against hand-worked steps: the proportional
// first step with the fixed bytes left out, the secant, the bracket, the
// tolerance, and the rates of a round run at once.
#include <gtest/gtest.h>

#include <vector>

#include "fit/rate_steps.h"

namespace {

TEST(RateSteps, ToleranceIsTheLargerOfItsTwoParts)
{
    // 0.2 % of 10 MB is 20000 bytes; one kbps over 60 s is 7500 bytes.
    EXPECT_DOUBLE_EQ(FitTolerance(10e6, 60), 20000);
    // Over 600 s one kbps makes 75000 bytes, more than the share.
    EXPECT_DOUBLE_EQ(FitTolerance(10e6, 600), 75000);
}

TEST(RateSteps, FitsOnlyWithinTheWindowAtOrUnderTheTarget)
{
    FitWindow window = {1000000, 2000, 0};
    EXPECT_TRUE(Fits(window, 1000000));
    EXPECT_TRUE(Fits(window, 998000));
    EXPECT_FALSE(Fits(window, 1000001));
    EXPECT_FALSE(Fits(window, 997999));
}

TEST(RateSteps, SecondPassFillsTheRealLength)
{
    // 240 frames at 30 fps and 240 at 60 last 12 s; libx265, told 30 fps,
    // spends its rate over 480 / 30 = 16 s: 295 * 12 / 16 = 221.25.
    EXPECT_EQ(SecondPassRate(295, 12, 16), 221);
    // libx264 (no encoder's length) and a constant rate: as planned.
    EXPECT_EQ(SecondPassRate(295.9, 12, 0), 295);
    EXPECT_EQ(SecondPassRate(295.9, 16, 16), 295);
    // Within the plan's range.
    EXPECT_EQ(SecondPassRate(0.4, 12, 0), 1);
    EXPECT_EQ(SecondPassRate(60000, 12, 6), 64000);
}

TEST(RateSteps, StepsByTable)
{
    // Target 1,000,000 B, tolerance 2000 B: the aim is 999,000 B.
    const struct {
        const char *what;
        double fixedBytes;
        MeasuredPass passes[6];
        int count;
        int next;
    } cases[] = {
        // The video's 910,000 B of 1,010,000 scale to 899,000: 1000 * 899/910
        // = 987.9 (989.1 with the fixed bytes scaled too).
        {"proportional, audio left out", 100000, {{1000, 1010000, 2}}, 1, 988},
        // 7 % under with nothing fixed: 1000 * 999000 / 930000 = 1074.19.
        {"proportional, under", 0, {{1000, 930000, 2}}, 1, 1074},
        // Through (1074, 1005000) and (1000, 930000): 1074 - 6000 / (75000 / 74)
        // = 1068.08.
        {"secant", 0, {{1000, 930000, 2}, {1074, 1005000, 3}}, 2, 1068},
        // Through the nearest two of three, (1060, 996000) and (1068, 1003000):
        // 1060 + 3000 / (7000 / 8) = 1063.43.
        {"secant of the nearest", 0, {{1000, 930000, 2}, {1068, 1003000, 3}, {1060, 996000, 4}}, 3,
         1063},
        // 1061 lands under, 1062 over: no whole rate is left between.
        {"bracket empty", 0, {{1061, 990000, 2}, {1062, 1001000, 3}}, 2, 0},
        // A size that falls as the rate rises: proportional from the nearest,
        // 1000 * 999000 / 1003000 = 996.0, then under the lowest rate over.
        {"falling size", 0, {{990, 1004000, 2}, {1000, 1003000, 3}}, 2, 989},
        // One under, two over: the secant between 900 and the nearer over,
        // 990, 900 + 49000 / (53900 / 90) = 981.8 (the two nearest, both
        // over, would give 990 - 4900 / 10 = 500, out of the bracket).
        {"the bracket's secant", 0, {{1000, 1004000, 2}, {990, 1003900, 3}, {900, 950000, 4}}, 3,
         982},
        // All over: through the two nearest, 1040 - 2000 / (1500 / 5) = 1033.3.
        {"one side", 0, {{1045, 1002500, 2}, {1040, 1001000, 3}, {1100, 1050000, 4}}, 3, 1033},
        // Two rates of pass 3 run at once a kbps apart, their sizes in the
        // encoder's noise (40 B a kbps): through the nearest and pass 2's,
        // the size grows as the rate squared (ln(992/976) / ln(1010/1002) =
        // 2.04), a step of half the miss: at least the miss, 1010 * 999000 /
        // 992000 = 1017.1 (through the two nearest, a slope of 0.04 in
        // logarithms: eight times the miss, 1010 * e^(8 ln(999/992)) = 1068).
        {"noise beside", 0, {{1010, 992000, 3}, {1009, 991960, 3}, {1002, 976000, 2}}, 3, 1017},
        // All under, the size growing as the rate to the power ln(850/800) /
        // ln(1250/1000) = 0.272: 1250 * e^(ln(999/850) / 0.272) = 2265.2 (the
        // plain secant would creep to 1250 + 149000 / 200 = 1995).
        {"all under, in logarithms", 0, {{1000, 800000, 2}, {1250, 850000, 3}}, 2, 2265},
        // A size that hardly grows (a power of 0.016) steps by eight times the
        // miss, 2000 * e^(8 ln(999/910)) = 4219.1, not e^5.85 times the rate.
        {"all under, the step bounded", 0, {{1000, 900000, 2}, {2000, 910000, 3}}, 2, 4219},
        // 2000 over (pass 3), then two passes under: its miss ln(1500/999)
        // counts half, ln 1300 + ln(2000/1300) * ln(999/980) / (ln(999/980) +
        // ln(1500/999) / 2) = ln 1349.3 (1325.5 counted whole).
        {"bracket, one end held", 0,
         {{1000, 900000, 2}, {2000, 1500000, 3}, {1200, 960000, 4}, {1300, 980000, 5}}, 4, 1349},
        // Held for three passes: halved in logarithms, sqrt(1390 * 2000) = 1667.3.
        {"bracket, held three times", 0,
         {{1000, 900000, 2}, {2000, 1500000, 3}, {1200, 960000, 4}, {1300, 980000, 5},
          {1380, 995000, 6}, {1390, 997000, 7}},
         6, 1667},
        // A one-frame file barely grows with its rate: 1 * 999000 / 10 =
        // 99900 kbps is past 64000, a step not taken.
        {"above the range", 0, {{1, 10, 2}}, 1, 0},
        // 1000 * 999000 / 2e9 = 0.4995 kbps: below the range.
        {"below the range", 0, {{1000, 2e9, 2}}, 1, 0},
    };
    FitWindow base = {1000000, 2000, 0};
    for (const auto &c : cases) {
        FitWindow window = base;
        window.fixedBytes = c.fixedBytes;
        EXPECT_EQ(NextRate(window, c.passes, c.count), c.next) << c.what;
    }
}

TEST(RateSteps, RoundsByTable)
{
    // Target 1,000,000 B, tolerance 2000 B: where one kbps moves the file
    // by 1000 B (over 8 s), the step is 2 kbps.
    const struct {
        const char *what;
        double bytesPerKbps;
        MeasuredPass passes[3];
        int count;
        int first, around, jobs;
        std::vector<int> rates;
    } cases[] = {
        {"one at a time", 1000, {}, 0, 1000, 1000, 1, {1000}},
        {"by turns under and over", 1000, {}, 0, 1000, 1000, 4, {1000, 998, 1002, 996}},
        // The rate of one pass at a time first, then those around the other.
        {"first, then around", 1000, {}, 0, 1010, 1000, 3, {1010, 1000, 998}},
        // A file that barely grows with its rate: 2000 / 300 = 6.7 kbps.
        {"as the file grows", 300, {}, 0, 1000, 1000, 3, {1000, 993, 1007}},
        // Over 80 s one kbps makes 10,000 B, more than the window: 1 kbps.
        {"at least 1 kbps", 10000, {}, 0, 1000, 1000, 3, {1000, 999, 1001}},
        // 999 lands under, 1003 over: only 1000 to 1002 are left, and 1002
        // is measured; first, past the bracket, is left out.
        {"within the bracket", 1000, {{999, 998500, 2}, {1003, 1001500, 2}, {1002, 1000800, 3}}, 3,
         1005, 1001, 3, {1001, 1000}},
        {"within the range", 1000, {}, 0, 1, 1, 3, {1, 3, 5}},
    };
    FitWindow window = {1000000, 2000, 0};
    for (const auto &c : cases) {
        int rates[8];
        int n = RoundRates(window, c.bytesPerKbps, c.passes, c.count, c.first, c.around, c.jobs,
                           rates);
        EXPECT_EQ(std::vector<int>(rates, rates + n), c.rates) << c.what;
    }
}

} // namespace
