// A double as the shortest decimal text that reads back as the same double,
// written with integer arithmetic alone: the C libraries of the targets
// (glibc, msvcrt, wasi-libc) round a decimal tie each its own way, so "%.17g"
// may end in another digit on another target.
#pragma once

// Room for any finite double's text and its end: a sign, 17 digits, a
// point, "0.000" before them or an exponent such as "e-308".
const int SHORTEST_DOUBLE_SIZE = 32;

// Writes a finite value into text (SHORTEST_DOUBLE_SIZE bytes): the fewest
// significant digits that read back (rounding to nearest, ties to even) as
// the same double; among those, the decimal nearest the exact value, and at
// a tie the one whose last digit is even. Laid out as "%.17g" lays its
// digits out: plain from 1e-4 up to below 1e17, otherwise as d.ddde+XX with
// at least two digits of exponent. Returns the text's length.
int WriteShortestDouble(double value, char *text);
