// The value grammars. A value that passes puts a text into its field
// that the field reads as the user meant it.
#include "core/typed_values.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/field_text.h"
#include "core/preset_lists.h"

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNumber(const char *text)
{
    const char *end = NumberEnd(text);
    return strlen(text) < FIELD_TEXT_SIZE && end != text && *end == '\0';
}

bool IsDigits(const char *text, int length)
{
    if (length <= 0 || length >= FIELD_TEXT_SIZE)
        return false;
    for (int i = 0; i < length; ++i)
        if (!IsDigit(text[i]))
            return false;
    return true;
}

static char LowerCase(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

static bool IsLetter(char c) { return LowerCase(c) >= 'a' && LowerCase(c) <= 'z'; }

bool SameTextAnyCase(const char *a, const char *b)
{
    while (*a && LowerCase(*a) == LowerCase(*b))
        ++a, ++b;
    return !*a && !*b;
}

// A value the field reads back exactly.
static void WriteExactly(double value, char text[FIELD_TEXT_SIZE])
{
    snprintf(text, FIELD_TEXT_SIZE, "%.17g", value);
}

const char *ReadNumberValue(const char *value, char text[FIELD_TEXT_SIZE])
{
    if (!IsNumber(value))
        return "not a number";
    snprintf(text, FIELD_TEXT_SIZE, "%s", value);
    return 0;
}

const char *ReadDigitsValue(const char *value, char text[FIELD_TEXT_SIZE])
{
    if (!IsDigits(value, (int)strlen(value)))
        return "not 1 to 63 decimal digits";
    snprintf(text, FIELD_TEXT_SIZE, "%s", value);
    return 0;
}

const char *ReadKbpsValue(const char *value, char text[FIELD_TEXT_SIZE])
{
    int length = (int)strlen(value);
    if (length > 0 && LowerCase(value[length - 1]) == 'k')
        --length;
    if (length >= FIELD_TEXT_SIZE)
        return "not a number of kbps";
    snprintf(text, FIELD_TEXT_SIZE, "%.*s", length, value);
    return IsNumber(text) ? 0 : "not a number of kbps";
}

const char *ReadFrameRateValue(const char *value, char text[FIELD_TEXT_SIZE])
{
    if (IsNumber(value))
        return ReadNumberValue(value, text);
    const char *slash = strchr(value, '/');
    if (!slash || !IsDigits(value, (int)(slash - value)) ||
        !IsDigits(slash + 1, (int)strlen(slash + 1)))
        return "not a number or A/B";
    double divisor = atof(slash + 1);
    if (divisor == 0)
        return "B of A/B is zero";
    WriteExactly(atof(value) / divisor, text);
    return 0;
}

// A preset entry is a number, spaces and a label; it is found by its full text
// (leading spaces optional) or by its label.
static const char *FindPreset(const char *value)
{
    for (int i = 0; i < PRESETS_SIZE.count; ++i) {
        const char *entry = PresetEntry(PRESETS_SIZE, i);
        const char *text = entry;
        while (*text == ' ')
            ++text;
        const char *label = strchr(text, ' ');
        while (*label == ' ')
            ++label;
        if (SameTextAnyCase(value, entry) || SameTextAnyCase(value, text) ||
            SameTextAnyCase(value, label))
            return entry;
    }
    return 0;
}

// The units a size may carry, and the KB in one of each.
static const struct {
    const char *name;
    bool anyCase;
    double kb;
} SIZE_UNITS[] = {
    {"KiB", true, 1.0}, {"MiB", true, 1024.0}, {"GiB", true, 1048576.0},
    {"kB", false, 1e3 / 1024}, {"MB", false, 1e6 / 1024}, {"GB", false, 1e9 / 1024},
    {"KB", false, 1.0}, // the dialog's own
};

static const char *const NOT_A_SIZE = "not a number, a size preset or a size with a unit";

// NUMBER, at most one space, and a unit.
static const char *ReadSizeWithUnit(const char *value, char text[FIELD_TEXT_SIZE])
{
    const char *unit = value + strlen(value);
    while (unit > value && IsLetter(unit[-1]))
        --unit;
    int length = (int)(unit - value);
    if (length > 0 && value[length - 1] == ' ')
        --length;
    char number[FIELD_TEXT_SIZE];
    if (length >= FIELD_TEXT_SIZE)
        return NOT_A_SIZE;
    snprintf(number, sizeof number, "%.*s", length, value);
    if (!IsNumber(number))
        return NOT_A_SIZE;
    for (const auto &u : SIZE_UNITS) {
        if (u.anyCase ? !SameTextAnyCase(unit, u.name) : strcmp(unit, u.name) != 0)
            continue;
        double kb = atof(number) * u.kb;
        if (!isfinite(kb))
            return "a size that is not finite";
        WriteExactly(kb, text);
        return 0;
    }
    return NOT_A_SIZE;
}

const char *ReadSizeValue(const char *value, char text[FIELD_TEXT_SIZE])
{
    const char *entry = FindPreset(value);
    if (entry) {
        snprintf(text, FIELD_TEXT_SIZE, "%s", entry);
        return 0;
    }
    if (IsNumber(value))
        return ReadNumberValue(value, text);
    return ReadSizeWithUnit(value, text);
}

// Read from the right: seconds, minutes, hours.
const char *ReadDurationValue(const char *value, char parts[3][FIELD_TEXT_SIZE])
{
    static const char *const NOT_A_DURATION = "not a duration [[H:]M:]S";
    snprintf(parts[0], FIELD_TEXT_SIZE, "0");
    snprintf(parts[1], FIELD_TEXT_SIZE, "0");
    const char *end = value + strlen(value);
    for (int part = 2;; --part) {
        const char *start = end;
        while (start > value && start[-1] != ':')
            --start;
        int length = (int)(end - start);
        if (length >= FIELD_TEXT_SIZE)
            return NOT_A_DURATION;
        memcpy(parts[part], start, length);
        parts[part][length] = '\0';
        if (part == 2 ? !IsNumber(parts[part]) : !IsDigits(parts[part], length))
            return NOT_A_DURATION;
        if (start == value)
            return 0;
        if (part == 0)
            return NOT_A_DURATION;
        end = start - 1;
    }
}

const char *ReadResolutionValue(const char *value, int *width, int *height)
{
    const char *x = value + strcspn(value, "xX");
    int lengths[2] = {(int)(x - value), *x ? (int)strlen(x + 1) : 0};
    if (lengths[0] > 5 || lengths[1] > 5 || !IsDigits(value, lengths[0]) ||
        !IsDigits(x + 1, lengths[1]))
        return "not WIDTHxHEIGHT in pixels, as in 1920x1080";
    *width = (int)ReadWholeNumber(value, 0);
    *height = (int)ReadWholeNumber(x + 1, 0);
    if (*width < 1 || *width > 65535 || *height < 1 || *height > 65535)
        return "not 1 to 65535 pixels each";
    return 0;
}
