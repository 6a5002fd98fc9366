// The few functions of the C library's math that the container models need,
// written with + - * / alone: the C libraries of the targets (glibc,
// msvcrt, wasi-libc) may differ in the last bit of exp or pow, IEEE 754 does
// not let them differ in these operations, so every target computes the same
// bits.
#pragma once

// x to the power n >= 0, by repeated squaring.
double IntegerPower(double x, int n);

// e^x - 1, to within a few units in the last place, also for x near 0 where
// e^x - 1 loses its digits.
double ExpMinusOne(double x);

// sin x for 0 <= x <= pi / 2, by its series (the 12th term is below 2^-60
// of x): at compile time, for the constants that need it.
constexpr double SmallSine(double x)
{
    double series = 1;
    for (int n = 12; n >= 1; --n)
        series = 1 - series * x * x / ((2 * n) * (2 * n + 1));
    return x * series;
}
