#include "core/containers/ebml_widths.h"

#include <math.h>

#include "core/calculation.h"

// The mean width over the values 0 to max, when a width w holds the values
// below limit(w) = base^w - less.
static double MeanWidth(double max, double base, double less)
{
    if (IsNonFinite(max))
        return NAN;
    double total = 0, low = 0, power = base, width = 1;
    while (low <= max) {
        double limit = power - less;
        total += width * (fmin(limit, max + 1) - low);
        low = limit;
        width += 1;
        power *= base;
    }
    return total / (max + 1);
}

double MeanUintBytes(double max)
{
    return MeanWidth(fmax(max, 0), 256, 0);
}

double UintBytes(double x)
{
    if (IsNonFinite(x))
        return NAN;
    double width = 1;
    for (double power = 256; x >= power; power *= 256)
        width += 1;
    return width;
}

// An EBML size of width w holds up to 2^(7w) - 2: all ones means "unknown".
double EbmlSizeBytes(double value)
{
    if (IsNonFinite(value))
        return NAN;
    double width = 1;
    for (double power = 128; value >= power - 1; power *= 128)
        width += 1;
    return width;
}

double Digits(double x)
{
    if (IsNonFinite(x))
        return x > 0 ? x : 1;
    double digits = 1;
    for (double power = 10; x >= power; power *= 10)
        digits += 1;
    return digits;
}
