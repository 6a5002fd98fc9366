// Field texts: reading a number as the dialog reads a field, and writing one
// as the dialog shows it.
#pragma once

// A field holds at most this many characters, its terminator included; a read
// takes at most one fewer.
const int FIELD_TEXT_SIZE = 64;

// The end of the decimal number that starts the text: [+-]?(D+(.D*)?|.D+)
// and an exponent [eE][+-]?D+ when one follows; the text itself when no
// number starts it.
const char *NumberEnd(const char *text);

// The leading decimal number of the text (blanks, sign, digits, fraction,
// exponent); 0 when there is none. "  716800       1 CD" reads as 716800.
double ReadNumber(const char *text);
// The leading integer of the text, saturated to the range of int; 0 when empty.
int ReadCount(const char *text);

// A whole number as the C library's strtoll reads it in base 10: blanks, a
// sign, the digits, saturated at the range of a long long; *end (unless 0)
// after its last digit, or at text when it has none. Our own, so that the
// page's module carries no integer scanner of the C library.
long long ReadWholeNumber(const char *text, const char **end);

// Fixed point with 0, 3 or 4 decimals into text (of size characters), in
// exponent form where the fixed-point text would not fit, and "inf", "-inf"
// or "nan" for non-finite values.
void WriteNumber(double value, int decimals, char *text, int size);
// A delay label: "<milliseconds> ms" with no decimals.
void WriteDelay(double milliseconds, char *text, int size);
// A file's size in KB with three decimals, as the audio size fields show it.
void WriteFileSizeKb(unsigned long long bytes, char *text, int size);
