#include "core/field_text.h"

#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/calculation.h"

static bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

static const char *SkipDigits(const char *p)
{
    while (IsDigit(*p))
        ++p;
    return p;
}

// The first FIELD_TEXT_SIZE - 1 characters, as a field read gives them.
static void CopyFieldText(const char *text, char *field)
{
    size_t length = strnlen(text, FIELD_TEXT_SIZE - 1);
    memcpy(field, text, length);
    field[length] = '\0';
}

const char *NumberEnd(const char *text)
{
    const char *p = text;
    if (*p == '+' || *p == '-')
        ++p;
    const char *integral = p;
    p = SkipDigits(p);
    bool anyDigit = p != integral;
    if (*p == '.') {
        const char *fraction = p + 1;
        p = SkipDigits(fraction);
        anyDigit = anyDigit || p != fraction;
    }
    if (!anyDigit)
        return text;
    if (*p == 'e' || *p == 'E') {
        const char *q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (IsDigit(*q))
            p = SkipDigits(q);
    }
    return p;
}

// Cuts the text after its leading decimal number. Runtimes disagree on "inf",
// "nan" and hexadecimal; none of those reach the conversion, so every build
// reads a field the same way. Returns the start of the number, or 0.
static char *CutLeadingNumber(char *text)
{
    char *start = text;
    while (IsBlank(*start))
        ++start;
    char *end = (char *)NumberEnd(start);
    if (end == start)
        return 0;
    *end = '\0';
    return start;
}

double ReadNumber(const char *text)
{
    char field[FIELD_TEXT_SIZE];
    CopyFieldText(text, field);
    const char *number = CutLeadingNumber(field);
    return number ? atof(number) : 0.0;
}

long long ReadWholeNumber(const char *text, const char **end)
{
    const char *p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    if (!(*p >= '0' && *p <= '9')) {
        if (end)
            *end = text;
        return 0;
    }
    unsigned long long limit = negative ? 0ull + LLONG_MAX + 1 : LLONG_MAX, value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        unsigned digit = *p - '0';
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    if (end)
        *end = p;
    return negative ? (long long)(0 - value) : (long long)value;
}

int ReadCount(const char *text)
{
    char field[FIELD_TEXT_SIZE];
    CopyFieldText(text, field);
    if (field[0] == '\0')
        return 0;
    // Saturated, where atoi's overflow would be undefined.
    long long value = ReadWholeNumber(field, 0);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return (int)value;
}

// Formats into text; a length below 0 or of size and over means the text did
// not fit.
static int FormatBounded(char *text, int size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int length = vsnprintf(text, size, format, args);
    va_end(args);
    return length;
}

// Exponent form for values whose fixed-point text would not fit: the same
// decimals, at least two exponent digits on every runtime.
static void FormatExponent(char *text, int size, double value, int decimals, const char *unit)
{
    char format[] = "%.0e%s";
    format[2] = (char)('0' + decimals);
    FormatBounded(text, size, format, value, unit);
    char *exponent = strchr(text, 'e');
    if (!exponent)
        return;
    exponent += 2;
    while (exponent[0] == '0' && IsDigit(exponent[1]) && IsDigit(exponent[2]))
        memmove(exponent, exponent + 1, strlen(exponent));
}

// Fixed point with the given decimals and unit, within size characters.
static void FormatNumber(char *text, int size, double value, int decimals, const char *unit)
{
    if (IsNonFinite(value)) {
        // Runtimes spell these differently; some print infinity as "1.#INF".
        const char *word = value != value ? "nan" : value < 0 ? "-inf" : "inf";
        FormatBounded(text, size, "%s%s", word, unit);
        return;
    }
    // The precision digit (index 2) is the one thing that changes.
    char format[] = "%.0f%s";
    format[2] = (char)('0' + decimals);
    int length = FormatBounded(text, size, format, value, unit);
    if (length < 0 || length >= size)
        FormatExponent(text, size, value, decimals, unit);
}

void WriteNumber(double value, int decimals, char *text, int size)
{
    FormatNumber(text, size, value, decimals, "");
}

void WriteDelay(double milliseconds, char *text, int size)
{
    FormatNumber(text, size, milliseconds, 0, " ms");
}

void WriteFileSizeKb(unsigned long long bytes, char *text, int size)
{
    WriteNumber((double)bytes / 1024, 3, text, size);
}
