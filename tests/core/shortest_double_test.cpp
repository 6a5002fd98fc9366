// The shortest text of a double: hard values against their texts worked out
// from their exact decimal expansions, and random doubles against glibc's
// correctly rounded "%.*e" (the fewest digits whose nearest decimal reads back).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/shortest_double.h"

namespace {

std::string Shortest(double value)
{
    char text[SHORTEST_DOUBLE_SIZE];
    int length = WriteShortestDouble(value, text);
    EXPECT_EQ(length, (int)strlen(text));
    return text;
}

double FromBits(uint64_t bits)
{
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(ShortestDouble, HardValues)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        // Exactly halfway between two 17-digit decimals, both of which read
        // back: the even one, below and above.
        {1305.32550048828125, "1305.3255004882812"},
        {1305.00018310546875, "1305.0001831054688"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0000000000000002, "1.0000000000000002"},
        // Subnormals: the smallest, the largest, one between.
        {FromBits(1), "5e-324"},
        {FromBits(0x000fffffffffffff), "2.225073858507201e-308"},
        {FromBits(0x0000005c3b7e2d40), "1.957167519744e-312"},
        {FromBits(0x0008000000000000), "1.1125369292536007e-308"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        // The nearest double to 1e23 is 99999999999999991611392.
        {1e23, "1e+23"},
        // Powers of two, whose gap below is half the gap above.
        {std::ldexp(1.0, -44), "5.684341886080802e-14"},
        {std::ldexp(1.0, 1023), "8.98846567431158e+307"},
        {9007199254740992.0, "9007199254740992"},
        // Where "%.17g" turns to an exponent, on both sides.
        {1e16, "10000000000000000"},
        {1e17, "1e+17"},
        {123456789012345680.0, "1.2345678901234568e+17"},
        {0.0001, "0.0001"},
        {0.00001234, "1.234e-05"},
        {-2.5, "-2.5"},
        {-0.0, "-0"},
        {0.0, "0"},
        {100, "100"},
        {2124.188, "2124.188"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Shortest(c.value), c.text) << c.text;
        EXPECT_EQ(std::strtod(c.text, nullptr), c.value) << c.text;
    }
}

// The significant digits of a text and the power of ten of the first.
struct Digits {
    std::string digits;
    int exponent;
};

Digits DigitsOf(const std::string &text)
{
    std::string number = text.substr(text[0] == '-'), all;
    size_t e = number.find('e');
    int exponent = e == std::string::npos ? 0 : std::atoi(number.c_str() + e + 1);
    number = number.substr(0, e);
    size_t point = number.find('.');
    int whole = (int)(point == std::string::npos ? number.size() : point);
    for (char c : number)
        if (c != '.')
            all += c;
    size_t first = all.find_first_not_of('0');
    if (first == std::string::npos)
        return {"0", 0};
    size_t last = all.find_last_not_of('0');
    return {all.substr(first, last - first + 1), whole - 1 - (int)first + exponent};
}

TEST(ShortestDouble, RandomDoublesAsTheNearestThatReadsBack)
{
    std::mt19937_64 random(20250104);
    for (int n = 0; n < 20000; ++n) {
        // Any finite bit pattern, and every fourth a short decimal.
        double value = FromBits(random());
        if (n % 4 == 0)
            value = (double)(random() % 100000000) / std::pow(10.0, (double)(random() % 12));
        if (!std::isfinite(value))
            continue;
        std::string text = Shortest(value);
        double back = std::strtod(text.c_str(), nullptr);
        ASSERT_EQ(back, value) << text;
        ASSERT_EQ(std::signbit(back), std::signbit(value)) << text;
        std::string reference;
        for (int precision = 1; precision <= 17; ++precision) {
            char nearest[64];
            snprintf(nearest, sizeof nearest, "%.*e", precision - 1, value);
            if (std::strtod(nearest, nullptr) == value) {
                reference = nearest;
                break;
            }
        }
        Digits ours = DigitsOf(text), theirs = DigitsOf(reference);
        int mantissaBits = std::ilogb(value);
        bool powerOfTwo = value != 0 && std::ldexp(std::fabs(value), -mantissaBits) == 1;
        if (ours.digits.size() < theirs.digits.size()) {
            // Only where the gap below is the narrower: a shorter decimal
            // above may read back where the nearest one lies below it.
            EXPECT_TRUE(powerOfTwo) << text << " against " << reference;
            continue;
        }
        ASSERT_EQ(ours.digits, theirs.digits) << text << " against " << reference;
        ASSERT_EQ(ours.exponent, theirs.exponent) << text << " against " << reference;
        if (ours.digits.size() == 17) {
            char layout[64];
            snprintf(layout, sizeof layout, "%.17g", value);
            EXPECT_EQ(text, layout);
        }
    }
}

} // namespace
