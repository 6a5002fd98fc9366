// The widths of numbers as the files write them: EBML sizes, big-endian
// unsigned integers, decimal digits.
#pragma once

// The mean width in bytes of the shortest big-endian unsigned form of the
// integers 0 to max, taken uniformly.
double MeanUintBytes(double max);

// The width of the shortest big-endian unsigned form of the integer x (at
// least 1).
double UintBytes(double x);

// The width of the shortest EBML size of this value.
double EbmlSizeBytes(double value);

// The number of decimal digits of x (at least 1).
double Digits(double x);
