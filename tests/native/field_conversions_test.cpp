/*
 * Checks the conversions between field text and numbers against tables of exact expected results.
 * The reading and writing tests each build a StandinDialog, reach its fields through the
 * memory-field helpers and compare one conversion call per row. The truncation and finiteness
 * tests work on plain doubles. Two things outlive a test: g_numberFormat, which WriteNumber
 * changes, and the thread's rounding mode, which one test changes and puts back.
 */
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "calc/control_ids.h"
#include "calc/field_conversions.h"
#include "standin_dialog.h"

namespace {
const double INF = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

struct ReadCase {
    const char *text;
    double value;
};

// Some rows differ from strtod: inf, nan and 0x10 give 0, not infinity, NaN and 16. An unfinished
// exponent is dropped, so 1e+ is 1, and a comma ends the number.
const ReadCase READS[] = {
    {"", 0.0}, {"1.5e3", 1500.0}, {"12abc", 12.0}, {"abc", 0.0}, {"1,5", 1.0},
    {"  716800       1 CD", 716800.0}, {"\t\n-2.5", -2.5}, {"+.5", 0.5}, {"5.", 5.0},
    {".", 0.0}, {"-", 0.0}, {"1e", 1.0}, {"1e+", 1.0}, {"2E-1x", 0.2},
    {"inf", 0.0}, {"nan", 0.0}, {"infinity", 0.0}, {"-inf", 0.0}, {"0x10", 0.0},
    {"1e999", INF}, {"-1e999", -INF}, {"1e-320", 1e-320}, {"-0", -0.0},
};
} // namespace

TEST(ReadNumber, TakesTheLeadingDecimalNumber)
{
    StandinDialog d;
    HWND edit = d.control(IDC_SIZE_KB);
    for (const ReadCase &r : READS) {
        SetMemoryFieldText(edit, r.text);
        double got = ReadNumber(edit);
        EXPECT_EQ(got, r.value) << '"' << r.text << '"';
        // EXPECT_EQ takes 0.0 and -0.0 as equal, so the sign is compared apart: "-0" keeps its
        // minus, while "-" and "-inf" give a positive zero.
        EXPECT_EQ(std::signbit(got), std::signbit(r.value)) << '"' << r.text << '"';
    }
}

TEST(ReadNumber, ReadsOnlyTheFirst63Characters)
{
    StandinDialog d;
    HWND edit = d.control(IDC_SIZE_KB);
    // Taking even one of the nines would make the value about ten times larger than the 63 ones
    // alone.
    SetMemoryFieldText(edit, (std::string(63, '1') + "9999").c_str());
    EXPECT_EQ(ReadNumber(edit), std::stod(std::string(63, '1')));
}

TEST(ReadCount, ConvertsLikeAtoiAndSaturates)
{
    StandinDialog d;
    HWND combo = d.control(IDC_A_TRACKS);
    const struct {
        const char *text;
        int value;
    } counts[] = {{"", 0}, {"2", 2}, {" 24 frames", 24}, {"-3", -3}, {"x1", 0},
                  {"0x10", 0}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
    for (const auto &c : counts) {
        SetMemoryFieldText(combo, c.text);
        EXPECT_EQ(ReadCount(combo), c.value) << '"' << c.text << '"';
    }
}

TEST(WriteNumber, FormatsFixedPointAndKeepsTheLastPrecision)
{
    StandinDialog d;
    HWND edit = d.control(IDC_SIZE_KB);
    // 1e62 prints as 63 digits, while 1e63 would need 64 and turns to exponent form, keeping the
    // decimals asked for. A NaN loses its sign.
    const struct {
        double value;
        int decimals;
        const char *text;
    } writes[] = {
        {40.0, 0, "40"}, {0.5, 3, "0.500"}, {-2.25, 4, "-2.2500"}, {-0.0, 0, "-0"},
        {INF, 3, "inf"}, {-INF, 0, "-inf"}, {NaN, 4, "nan"}, {-NaN, 3, "nan"},
        {1e62, 0, "100000000000000003502199685943161173046080317798311825604870144"},
        {1e63, 0, "1e+63"}, {1.23456e72, 3, "1.235e+72"},
        {1e72, 0, "1e+72"}, {-1e300, 4, "-1.0000e+300"}, {1.7976931348623157e308, 3, "1.798e+308"},
        {1e-320, 3, "0.000"},
    };
    for (const auto &w : writes) {
        WriteNumber(w.value, w.decimals, edit);
        EXPECT_STREQ(MemoryFieldText(edit), w.text) << w.value;
        EXPECT_EQ(g_numberFormat[2], '0' + w.decimals);
    }
    // The last row asked for 3 decimals, and that digit stays in the shared format.
    EXPECT_STREQ(g_numberFormat, "%.3f");
}

TEST(WriteDelay, AddsMillisecondsAndStaysInTheBuffer)
{
    StandinDialog d;
    HWND label = d.control(IDC_A_IL_DELAY);
    // The longest fixed form is 1e60: 60 digits and " ms" make 63 characters. 1e61 would pass
    // that, so it changes to exponent form.
    const struct {
        double value;
        const char *text;
    } delays[] = {{40.0, "40 ms"}, {INF, "inf ms"}, {NaN, "nan ms"}, {1e61, "1e+61 ms"},
                  {1e60, "999999999999999949387135297074018866963645011013410073083904 ms"}};
    for (const auto &w : delays) {
        WriteDelay(w.value, label);
        EXPECT_STREQ(MemoryFieldText(label), w.text);
        EXPECT_LE(std::strlen(MemoryFieldText(label)), 63u);
    }
}

TEST(TruncateTowardZero, IsExactForEveryDouble)
{
    // Upward rounding would expose a truncation that leans on the current mode; the loop also
    // checks that the mode survives each call.
    std::fesetround(FE_UPWARD);
    // 4503599627370495.5 is the largest double with a fractional part; 2147483648.5 and -1e300 lie
    // outside a 32-bit integer.
    const struct {
        double x, integral;
    } cases[] = {{1.999, 1.0}, {-2.7, -2.0}, {0.5, 0.0}, {-0.5, -0.0}, {2147483648.5, 2147483648.0},
                 {-1e300, -1e300}, {4503599627370495.5, 4503599627370495.0}, {INF, INF}, {-INF, -INF}};
    for (const auto &c : cases) {
        double got = TruncateTowardZero(c.x);
        EXPECT_EQ(got, c.integral) << c.x;
        EXPECT_EQ(std::signbit(got), std::signbit(c.integral)) << c.x;
        EXPECT_EQ(std::fegetround(), FE_UPWARD);
    }
    EXPECT_TRUE(std::isnan(TruncateTowardZero(NaN)));
    // Later tests in this process expect rounding to nearest.
    std::fesetround(FE_TONEAREST);
}

// Infinities and NaNs share an exponent of all ones. The largest finite double has the exponent
// just below, and the smallest denormal has an exponent of zero.
TEST(IsNonFinite, LooksAtTheExponentOnly)
{
    EXPECT_TRUE(IsNonFinite(INF));
    EXPECT_TRUE(IsNonFinite(-INF));
    EXPECT_TRUE(IsNonFinite(NaN));
    EXPECT_FALSE(IsNonFinite(std::numeric_limits<double>::max()));
    EXPECT_FALSE(IsNonFinite(std::numeric_limits<double>::denorm_min()));
    EXPECT_FALSE(IsNonFinite(0.0));
}
