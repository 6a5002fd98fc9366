#include "core/shortest_double.h"

#include <stdint.h>
#include <string.h>

// Unsigned integers of up to 1344 bits, enough for a double's value scaled
// by the power of ten that brings its first digit next to the point (the
// smallest subnormal, 2^-1074, times 10^324 and the 2^55 of its margins).
static const int LIMBS = 42;
struct Big {
    uint32_t limb[LIMBS]; // least significant first
    int used;             // limbs in use; no zero limb on top
};

static void SetBig(Big *b, uint64_t value)
{
    b->used = 0;
    for (; value > 0; value >>= 32)
        b->limb[b->used++] = (uint32_t)value;
}

static void MultiplyBig(Big *b, uint32_t factor)
{
    uint64_t carry = 0;
    for (int i = 0; i < b->used; ++i) {
        uint64_t product = (uint64_t)b->limb[i] * factor + carry;
        b->limb[i] = (uint32_t)product;
        carry = product >> 32;
    }
    if (carry > 0)
        b->limb[b->used++] = (uint32_t)carry;
}

static void MultiplyByPowerOfTwo(Big *b, int power)
{
    for (; power >= 31; power -= 31)
        MultiplyBig(b, 1u << 31);
    MultiplyBig(b, 1u << power);
}

static void MultiplyByPowerOfTen(Big *b, int power)
{
    for (; power >= 9; power -= 9)
        MultiplyBig(b, 1000000000);
    for (; power > 0; --power)
        MultiplyBig(b, 10);
}

static int CompareBig(const Big &a, const Big &b)
{
    if (a.used != b.used)
        return a.used < b.used ? -1 : 1;
    for (int i = a.used - 1; i >= 0; --i)
        if (a.limb[i] != b.limb[i])
            return a.limb[i] < b.limb[i] ? -1 : 1;
    return 0;
}

static Big AddBig(const Big &a, const Big &b)
{
    Big sum;
    uint64_t carry = 0;
    int used = a.used > b.used ? a.used : b.used;
    for (int i = 0; i < used; ++i) {
        carry += (uint64_t)(i < a.used ? a.limb[i] : 0) + (i < b.used ? b.limb[i] : 0);
        sum.limb[i] = (uint32_t)carry;
        carry >>= 32;
    }
    sum.used = used;
    if (carry > 0)
        sum.limb[sum.used++] = (uint32_t)carry;
    return sum;
}

// a -= b, where a >= b.
static void SubtractBig(Big *a, const Big &b)
{
    int64_t borrow = 0;
    for (int i = 0; i < a->used; ++i) {
        int64_t difference = (int64_t)a->limb[i] - (i < b.used ? b.limb[i] : 0) - borrow;
        borrow = difference < 0;
        a->limb[i] = (uint32_t)(difference + (borrow ? (int64_t)1 << 32 : 0));
    }
    while (a->used > 0 && a->limb[a->used - 1] == 0)
        --a->used;
}

// Whether low + high lies above limit, or at it when the ends count.
static bool Reaches(const Big &low, const Big &high, const Big &limit, bool endsCount)
{
    int order = CompareBig(AddBig(low, high), limit);
    return order > 0 || (endsCount && order == 0);
}

static const int MANTISSA_BITS = 52;
static const int EXPONENT_BIAS = 1075; // of the mantissa taken as a whole number
// log10(2), a little under, so that the first estimate of the decimal
// exponent is the right one or one too small.
static const double LOG10_2 = 0.30102999566398114;
static const double ESTIMATE_MARGIN = 1e-10;

// The shortest digits of v = f * 2^e (f > 0) and the exponent k of
// v ~ 0.DIGITS * 10^k: digit by digit, each time the remainder r / s of the
// value and the margins mLow / s and mHigh / s to the halfway points to
// its neighbours, stopping at the first digit where the number so far, or
// it with its last digit one more, lies within the margins.
static int ShortestDigits(uint64_t f, int e, char *digits, int *k)
{
    bool endsCount = f % 2 == 0; // a halfway point reads back to the even neighbour
    // The gap below is half the gap above where f is the smallest mantissa
    // of its exponent (but not among the subnormals).
    bool narrowBelow = f == (uint64_t)1 << MANTISSA_BITS && e > 1 - EXPONENT_BIAS;
    Big r, s, mLow, mHigh;
    SetBig(&r, f);
    SetBig(&s, 1);
    SetBig(&mLow, 1);
    SetBig(&mHigh, 1);
    MultiplyByPowerOfTwo(&r, narrowBelow ? 2 : 1);
    MultiplyByPowerOfTwo(&mHigh, narrowBelow ? 1 : 0);
    if (e >= 0) {
        MultiplyByPowerOfTwo(&r, e);
        MultiplyByPowerOfTwo(&mLow, e);
        MultiplyByPowerOfTwo(&mHigh, e);
        MultiplyByPowerOfTwo(&s, narrowBelow ? 2 : 1);
    } else {
        MultiplyByPowerOfTwo(&s, -e + (narrowBelow ? 2 : 1));
    }
    int bits = 0;
    for (uint64_t rest = f; rest > 0; rest >>= 1)
        ++bits;
    double estimate = (e + bits - 1) * LOG10_2 - ESTIMATE_MARGIN;
    int exponent = (int)estimate + (estimate > (int)estimate);
    if (exponent >= 0) {
        MultiplyByPowerOfTen(&s, exponent);
    } else {
        MultiplyByPowerOfTen(&r, -exponent);
        MultiplyByPowerOfTen(&mLow, -exponent);
        MultiplyByPowerOfTen(&mHigh, -exponent);
    }
    while (Reaches(r, mHigh, s, endsCount)) {
        MultiplyBig(&s, 10);
        ++exponent;
    }
    *k = exponent;
    for (int count = 0;;) {
        MultiplyBig(&r, 10);
        MultiplyBig(&mLow, 10);
        MultiplyBig(&mHigh, 10);
        int digit = 0;
        while (CompareBig(r, s) >= 0) {
            SubtractBig(&r, s);
            ++digit;
        }
        int belowOrder = CompareBig(r, mLow);
        bool lowEnough = belowOrder < 0 || (endsCount && belowOrder == 0);
        bool highEnough = Reaches(r, mHigh, s, endsCount);
        if (lowEnough && highEnough) {
            // Both neighbours read back: the nearer, the even one at a tie.
            int order = CompareBig(AddBig(r, r), s);
            digit += order > 0 || (order == 0 && digit % 2 == 1);
        } else if (highEnough) {
            ++digit;
        }
        digits[count++] = (char)('0' + digit);
        if (lowEnough || highEnough)
            return count;
    }
}

// Below this decimal exponent, and from the other on, the digits take an
// exponent, as "%.17g" writes them.
static const int PLAIN_LOWEST_EXPONENT = -4;
static const int PLAIN_EXPONENT_LIMIT = 17;

int WriteShortestDouble(double value, char *text)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    int length = 0;
    if (bits >> 63)
        text[length++] = '-';
    uint64_t mantissa = bits & (((uint64_t)1 << MANTISSA_BITS) - 1);
    int biased = (int)(bits >> MANTISSA_BITS) & 0x7ff;
    if (biased == 0 && mantissa == 0) {
        text[length++] = '0';
        text[length] = 0;
        return length;
    }
    uint64_t f = biased == 0 ? mantissa : mantissa | (uint64_t)1 << MANTISSA_BITS;
    int e = (biased == 0 ? 1 : biased) - EXPONENT_BIAS;
    char digits[20];
    int k;
    int count = ShortestDigits(f, e, digits, &k);
    int first = k - 1; // the first digit's power of ten
    if (first < PLAIN_LOWEST_EXPONENT || first >= PLAIN_EXPONENT_LIMIT) {
        text[length++] = digits[0];
        if (count > 1)
            text[length++] = '.';
        for (int i = 1; i < count; ++i)
            text[length++] = digits[i];
        text[length++] = 'e';
        text[length++] = first < 0 ? '-' : '+';
        int magnitude = first < 0 ? -first : first;
        if (magnitude >= 100)
            text[length++] = (char)('0' + magnitude / 100);
        text[length++] = (char)('0' + magnitude / 10 % 10);
        text[length++] = (char)('0' + magnitude % 10);
    } else if (first < 0) {
        text[length++] = '0';
        text[length++] = '.';
        for (int i = first; i < -1; ++i)
            text[length++] = '0';
        for (int i = 0; i < count; ++i)
            text[length++] = digits[i];
    } else {
        for (int i = 0; i < count || i <= first; ++i) {
            if (i == first + 1)
                text[length++] = '.';
            text[length++] = i < count ? digits[i] : '0';
        }
    }
    text[length] = 0;
    return length;
}
