#include "core/containers/portable_math.h"

#include <math.h>

double IntegerPower(double x, int n)
{
    double result = 1;
    for (; n > 0; n /= 2) {
        if (n % 2 == 1)
            result *= x;
        x *= x;
    }
    return result;
}

// ln 2 split so that k * LN2_HI is exact for |k| < 2^20 (its low 32 bits are
// zero), as in the classic argument reduction of exp.
static const double LN2_HI = 6.93147180369123816490e-01;
static const double LN2_LO = 1.90821492927058770002e-10;
static const double INVERSE_LN2 = 1.44269504088896338700e+00;
static const double LARGEST_TWO_POWER = 1023; // 2^k for k above overflows
static const double EXP_BELOW_HALF_ULP = -38; // e^x - 1 rounds to -1 below
// Terms of the series of e^r - 1 for |r| <= ln2 / 2: the 16th is below
// 2^-60 of r.
static const int SERIES_TERMS = 16;

double ExpMinusOne(double x)
{
    if (x != x)
        return x;
    if (x < EXP_BELOW_HALF_ULP)
        return -1;
    // x = k ln 2 + r with |r| <= ln2 / 2; e^x = 2^k e^r.
    double k = round(x * INVERSE_LN2);
    if (k > LARGEST_TWO_POWER)
        return INFINITY; // within a factor 1.5 of the largest double
    double r = (x - k * LN2_HI) - k * LN2_LO;
    double series = 1;
    for (int n = SERIES_TERMS; n >= 2; --n)
        series = 1 + series * r / n;
    double small = r * series; // e^r - 1
    double scale = 1; // 2^k, exact
    for (; k > 0; --k)
        scale *= 2;
    for (; k < 0; ++k)
        scale /= 2;
    // 2^k e^r - 1 = (2^k - 1) + 2^k (e^r - 1): both terms exact but the
    // series, one rounding in the sum.
    return (scale - 1) + scale * small;
}
