// Conversions between field text and numbers, and the floating-point environment they run in.
#pragma once

#include "calc/platform.h"

// A field's text is read into, and numbers are formatted in, one buffer of this size.
const int FIELD_TEXT_SIZE = 64;

// The number format; its precision digit (index 2) is replaced before each write.
extern char g_numberFormat[];

double ReadNumber(HWND control);
int ReadCount(HWND control);
void WriteNumber(double value, int decimals, HWND control);
// Writes a millisecond value as "<n> ms" with no decimals.
void WriteDelay(double milliseconds, HWND control);

double TruncateTowardZero(double x);
bool IsNonFinite(double x);

// Double precision, round to nearest, every exception masked, no flags raised.
void ResetFloatEnvironment();
void ClearFloatFlags();
