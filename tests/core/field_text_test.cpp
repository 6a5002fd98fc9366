// Reading and writing field texts. Built natively and for Windows, where the
// system's msvcrt formats the numbers.
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/calculation.h"
#include "core/field_text.h"
#include "file_sizes.h"
#include "recalc_cases.h"

namespace {
const double INF = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

// The result is copied into a std::string, so tests can compare it with EXPECT_EQ and measure its
// length after the local buffer is gone.
std::string Written(double value, int decimals)
{
    char text[FIELD_TEXT_SIZE];
    WriteNumber(value, decimals, text, FIELD_TEXT_SIZE);
    return text;
}
} // namespace

TEST(ReadNumber, TakesTheLeadingDecimalNumber)
{
    // Reading stops at the first character that can't continue a decimal number: "1,5" gives 1 and
    // "1e+" gives 1, since an exponent without digits is dropped. Unlike strtod, the words inf and
    // nan and a hex prefix count as no number, so "0x10" ends at the x with 0.
    const struct {
        const char *text;
        double value;
    } reads[] = {
        {"", 0.0}, {"1.5e3", 1500.0}, {"12abc", 12.0}, {"abc", 0.0}, {"1,5", 1.0},
        {"  716800       1 CD", 716800.0}, {"\t\n-2.5", -2.5}, {"+.5", 0.5}, {"5.", 5.0},
        {".", 0.0}, {"-", 0.0}, {"1e", 1.0}, {"1e+", 1.0}, {"2E-1x", 0.2},
        {"inf", 0.0}, {"nan", 0.0}, {"infinity", 0.0}, {"-inf", 0.0}, {"0x10", 0.0},
        {"1e999", INF}, {"-1e999", -INF}, {"1e-320", 1e-320}, {"-0", -0.0},
    };
    for (const auto &r : reads) {
        double got = ReadNumber(r.text);
        EXPECT_EQ(got, r.value) << '"' << r.text << '"';
        // EXPECT_EQ takes 0.0 and -0.0 as equal, so the sign needs its own check: "-0" must keep
        // it, while a lone "-" gives plain zero.
        EXPECT_EQ(std::signbit(got), std::signbit(r.value)) << '"' << r.text << '"';
    }
}

TEST(ReadNumber, ReadsOnlyTheFirst63Characters)
{
    EXPECT_EQ(ReadNumber((std::string(63, '1') + "9999").c_str()), std::stod(std::string(63, '1')));
    // Leading blanks use up the limit too: after 62 spaces the 1 is character 63 and the 2 is cut
    // off.
    EXPECT_EQ(ReadCount((std::string(62, ' ') + "12").c_str()), 1);
}

TEST(ReadCount, ConvertsLikeAtoiAndSaturates)
{
    const struct {
        const char *text;
        int value;
    } counts[] = {{"", 0}, {"2", 2}, {" 24 frames", 24}, {"-3", -3}, {"x1", 0},
                  {"0x10", 0}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
    for (const auto &c : counts)
        EXPECT_EQ(ReadCount(c.text), c.value) << '"' << c.text << '"';
}

// Against the C library's strtoll: the value and where it stops.
TEST(ReadWholeNumber, ReadsAsStrtollDoes)
{
    // Without digits, as in "+" or " x", strtoll returns 0 and sets the end to the very start of
    // the text, before any skipped blanks. On overflow it clamps the value but still passes over
    // all the digits.
    const char *texts[] = {"", "7", " \t\n+42/5", "-0", "--1", "+", " x", "0x1A",
                           "9223372036854775807", "9223372036854775808", "-9223372036854775808",
                           "-9223372036854775809", "99999999999999999999999 1", "24000.5"};
    for (const char *text : texts) {
        char *end;
        long long expected = strtoll(text, &end, 10);
        const char *read;
        EXPECT_EQ(ReadWholeNumber(text, &read), expected) << '"' << text << '"';
        EXPECT_EQ(read, end) << '"' << text << '"';
    }
}

TEST(WriteNumber, FormatsFixedPointOrExponentWithinTheField)
{
    // The exponent form starts where fixed point would exceed 63 characters, sign and decimals
    // included. 1e62 has 63 digits and fits with no decimals, but three decimals make it 67
    // characters and a minus sign makes it 64.
    const struct {
        double value;
        int decimals;
        const char *text;
    } writes[] = {
        {40.0, 0, "40"}, {0.5, 3, "0.500"}, {-2.25, 4, "-2.2500"}, {-0.0, 0, "-0"},
        {INF, 3, "inf"}, {-INF, 0, "-inf"}, {NaN, 4, "nan"}, {-NaN, 3, "nan"},
        {1e63, 0, "1e+63"}, {1.23456e72, 3, "1.235e+72"}, {1e62, 3, "1.000e+62"}, {-1e62, 0, "-1e+62"},
        {1e72, 0, "1e+72"}, {-1e300, 4, "-1.0000e+300"}, {1.7976931348623157e308, 3, "1.798e+308"},
        {1e-320, 3, "0.000"}, {-1.5e-300, 4, "-0.0000"}, {123.4564, 3, "123.456"},
        // Exact decimal ties are the runtime's to round.
        {0.0625, 3, Tie("0.062", "0.063")}, {2.5, 0, Tie("2", "3")}, {-2.5, 0, Tie("-2", "-3")},
    };
    for (const auto &w : writes)
        EXPECT_EQ(Written(w.value, w.decimals), w.text) << w.value;
    // A fixed-point text of exactly 63 characters still fits. Past the 17th
    // digit the Windows runtime prints zeros where others print the exact
    // expansion.
    std::string widest = Written(1e62, 0);
    EXPECT_EQ(widest.size(), 63u);
    EXPECT_EQ(widest.substr(0, 17), "10000000000000000");
}

TEST(WriteDelay, AddsMillisecondsAndStaysInTheField)
{
    const struct {
        double value;
        const char *text;
    } delays[] = {{40.0, "40 ms"}, {INF, "inf ms"}, {NaN, "nan ms"}, {1e61, "1e+61 ms"}};
    for (const auto &w : delays) {
        char text[FIELD_TEXT_SIZE];
        WriteDelay(w.value, text, FIELD_TEXT_SIZE);
        EXPECT_STREQ(text, w.text);
    }
    // As a double, 1e60 lies just below the power of ten and prints 60 digits, so " ms" fills the
    // field to exactly 63. 1e61 above has at least 61 digits and must take the exponent form.
    char text[FIELD_TEXT_SIZE];
    WriteDelay(1e60, text, FIELD_TEXT_SIZE);
    EXPECT_EQ(std::strlen(text), 63u);
    EXPECT_EQ(std::string(text).substr(60), " ms");
}

TEST(WriteFileSizeKb, ShowsKilobytesWithThreeDecimals)
{
    for (const auto &s : FILE_SIZES) {
        char text[FIELD_TEXT_SIZE];
        WriteFileSizeKb(s.bytes, text, FIELD_TEXT_SIZE);
        EXPECT_STREQ(text, s.kb) << s.bytes;
    }
}

TEST(TruncateTowardZero, IsExactInAnyRoundingMode)
{
    // A conversion that followed the current mode would turn 1.999 into 2 upward and -2.7 into -3
    // downward.
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TONEAREST}) {
        std::fesetround(mode);
        // 2147483648.5 and -1e300 rule out a cast through int, and 4503599627370495.5, half below
        // 2^52, is the largest double with a fraction.
        const struct {
            double x, integral;
        } cases[] = {{1.999, 1.0}, {-2.7, -2.0}, {0.5, 0.0}, {-0.5, -0.0}, {2147483648.5, 2147483648.0},
                     {-1e300, -1e300}, {4503599627370495.5, 4503599627370495.0}, {INF, INF}, {-INF, -INF}};
        for (const auto &c : cases) {
            double got = TruncateTowardZero(c.x);
            EXPECT_EQ(got, c.integral) << c.x;
            EXPECT_EQ(std::signbit(got), std::signbit(c.integral)) << c.x;
        }
        EXPECT_TRUE(std::isnan(TruncateTowardZero(NaN)));
        EXPECT_EQ(std::fegetround(), mode);
    }
    // The mode outlives the test, so the default is put back for those that run later in this
    // process.
    std::fesetround(FE_TONEAREST);
}

TEST(IsNonFinite, LooksAtTheExponentOnly)
{
    EXPECT_TRUE(IsNonFinite(INF));
    EXPECT_TRUE(IsNonFinite(-INF));
    EXPECT_TRUE(IsNonFinite(NaN));
    EXPECT_FALSE(IsNonFinite(std::numeric_limits<double>::max()));
    // The smallest denormal has the same all-zero exponent bits as 0.0, whereas infinity and NaN
    // share the all-ones exponent.
    EXPECT_FALSE(IsNonFinite(std::numeric_limits<double>::denorm_min()));
    EXPECT_FALSE(IsNonFinite(0.0));
}
