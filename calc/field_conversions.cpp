#include "calc/field_conversions.h"

#include <fenv.h>
#include <limits.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

char g_numberFormat[] = "%.0f";

// One buffer serves a whole pass, for every read and every write.
static char g_fieldText[FIELD_TEXT_SIZE];

static bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

static const char *SkipDigits(const char *p)
{
    while (IsDigit(*p))
        ++p;
    return p;
}

// Cuts the text after its leading decimal number: blanks, sign, digits, fraction,
// exponent. Runtimes disagree on "inf", "nan" and hexadecimal; none of those
// reach the conversion, so every build reads a field the same way. Returns
// the start of the number, or 0 when there is none.
static char *CutLeadingNumber(char *text)
{
    char *p = text;
    while (IsBlank(*p))
        ++p;
    char *start = p;
    if (*p == '+' || *p == '-')
        ++p;
    const char *integral = p;
    p = (char *)SkipDigits(p);
    bool anyDigit = p != integral;
    if (*p == '.') {
        const char *fraction = p + 1;
        const char *end = SkipDigits(fraction);
        anyDigit = anyDigit || end != fraction;
        p = (char *)end;
    }
    if (!anyDigit)
        return 0;
    if (*p == 'e' || *p == 'E') {
        const char *q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (IsDigit(*q))
            p = (char *)SkipDigits(q);
    }
    *p = '\0';
    return start;
}

double ReadNumber(HWND control)
{
    GetWindowTextA(control, g_fieldText, FIELD_TEXT_SIZE);
    const char *number = CutLeadingNumber(g_fieldText);
    return number ? atof(number) : 0.0;
}

int ReadCount(HWND control)
{
    if (GetWindowTextA(control, g_fieldText, FIELD_TEXT_SIZE) == 0)
        return 0;
    // The Windows runtime's atoi saturates out-of-range values; strtol does the
    // same on every runtime, where atoi's overflow would be undefined.
    long value = strtol(g_fieldText, 0, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return (int)value;
}

// Formats into the field buffer; a length below 0 or of FIELD_TEXT_SIZE and over
// means the text did not fit. Windows uses the system's own msvcrt formatter,
// whose bounded form leaves the terminator to the caller when the text fills it.
static int FormatBounded(char *text, const char *format, ...)
{
    va_list args;
    va_start(args, format);
#ifdef _WIN32
    text[FIELD_TEXT_SIZE - 1] = '\0';
    int length = _vsnprintf(text, FIELD_TEXT_SIZE - 1, format, args);
#else
    int length = vsnprintf(text, FIELD_TEXT_SIZE, format, args);
#endif
    va_end(args);
    return length;
}

// Exponent form for values whose fixed-point text would not fit the buffer:
// the same decimals, at least two exponent digits on every runtime.
static void FormatExponent(char *text, double value, int decimals, const char *unit)
{
    char format[8] = "%.0e%s";
    format[2] = (char)('0' + decimals);
    FormatBounded(text, format, value, unit);
    char *exponent = strchr(text, 'e') + 2;
    while (exponent[0] == '0' && IsDigit(exponent[1]) && IsDigit(exponent[2]))
        memmove(exponent, exponent + 1, strlen(exponent));
}

// Fixed point with the given decimals and unit, within the field buffer.
static void FormatNumber(char *text, double value, int decimals, const char *unit)
{
    g_numberFormat[2] = (char)('0' + decimals);
    if (IsNonFinite(value)) {
        // The Windows runtime would print infinity as "1" or "1.#INF".
        const char *word = value != value ? "nan" : value < 0 ? "-inf" : "inf";
        FormatBounded(text, "%s%s", word, unit);
        return;
    }
    char format[sizeof g_numberFormat + 2];
    strcpy(format, g_numberFormat);
    strcat(format, "%s");
    int length = FormatBounded(text, format, value, unit);
    if (length < 0 || length >= FIELD_TEXT_SIZE)
        FormatExponent(text, value, decimals, unit);
}

void WriteNumber(double value, int decimals, HWND control)
{
    FormatNumber(g_fieldText, value, decimals, "");
    SetWindowTextA(control, g_fieldText);
}

void WriteDelay(double milliseconds, HWND control)
{
    FormatNumber(g_fieldText, milliseconds, 0, " ms");
    SetWindowTextA(control, g_fieldText);
}

// Never inlined: the compiler may move the caller's arithmetic past
// fesetround, -frounding-math notwithstanding, and compute the argument
// rounding toward zero. A call computes it first, in the caller's mode.
__attribute__((noinline)) double TruncateTowardZero(double x)
{
    int callerRounding = fegetround();
    fesetround(FE_TOWARDZERO);
    double integral = nearbyint(x);
    fesetround(callerRounding);
    return integral;
}

bool IsNonFinite(double x)
{
    unsigned long long bits;
    memcpy(&bits, &x, sizeof bits);
    return ((bits >> 52) & 0x7FF) == 0x7FF;
}

void ResetFloatEnvironment()
{
    // x87: 53-bit significand, round to nearest, all exceptions masked.
    // SSE: round to nearest, all exceptions masked, flags clear.
    unsigned short x87Control = 0x027F;
    unsigned int sseControl = 0x1F80;
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(x87Control));
    __asm__ volatile("ldmxcsr %0" : : "m"(sseControl));
}

void ClearFloatFlags()
{
    feclearexcept(FE_ALL_EXCEPT);
}
