// The value grammars. A value that passes puts a text into its field
// that the field reads as the user meant it.
#include "core/typed_values.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/field_text.h"
#include "core/name_lists.h"
#include "core/preset_lists.h"

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNumber(const char *text)
{
    // The number must reach the end of the text: trailing characters fail, as does a text where
    // NumberEnd does not advance. The length bound leaves room for the terminator in a field
    // buffer.
    const char *end = NumberEnd(text);
    return strlen(text) < FIELD_TEXT_SIZE && end != text && *end == '\0';
}

bool IsDigits(const char *text, int length)
{
    // The length is passed in so that a caller can test part of a longer string, such as the
    // digits before a slash. An empty part fails.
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
    // Stops at the first difference or at the end of a. Both must have ended there, so "Mi" does
    // not match "MiB".
    while (*a && LowerCase(*a) == LowerCase(*b))
        ++a, ++b;
    return !*a && !*b;
}

// A value the field reads back exactly.
static void WriteExactly(double value, char text[FIELD_TEXT_SIZE])
{
    // 17 significant digits are enough to restore any double unchanged.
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
    // One k is dropped, so "128k" becomes "128". A lone "k" leaves an empty text, which the number
    // test below refuses.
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
    // Both sides must be plain digits, so signs, fractions and a second slash are refused.
    if (!slash || !IsDigits(value, (int)(slash - value)) ||
        !IsDigits(slash + 1, (int)strlen(slash + 1)))
        return "not a number or A/B";
    double divisor = atof(slash + 1);
    if (divisor == 0)
        return "B of A/B is zero";
    // atof stops at the slash, so the dividend needs no copy: "30000/1001" gives about 29.97.
    WriteExactly(atof(value) / divisor, text);
    return 0;
}

// A preset entry is a number, spaces and a label.
static const char *PresetLabel(const char *entry)
{
    const char *label = strchr(entry + strspn(entry, " "), ' ');
    return label + strspn(label, " ");
}

// A preset found by its full text (leading spaces optional) or by its label.
static const char *FindPreset(const char *value)
{
    for (int i = 0; i < PRESETS_SIZE.count; ++i) {
        const char *entry = PresetEntry(PRESETS_SIZE, i);
        if (SameTextAnyCase(value, entry) || SameTextAnyCase(value, entry + strspn(entry, " ")) ||
            SameTextAnyCase(value, PresetLabel(entry)))
            return entry;
    }
    return 0;
}

// The units a size may carry, and the KB in one of each, in the order a
// refusal names them.
static const struct {
    const char *name;
    // False where case tells units apart: "kB" is 1000 bytes, 0.9765625 KB, while "KB" is 1024.
    bool anyCase;
    double kb;
} SIZE_UNITS[] = {
    {"KB", false, 1.0}, // the dialog's own
    {"kB", false, 1e3 / 1024}, {"MB", false, 1e6 / 1024}, {"GB", false, 1e9 / 1024},
    {"KiB", true, 1.0}, {"MiB", true, 1024.0}, {"GiB", true, 1048576.0},
};

// A size typed with a unit: NUMBER, at most one space, and ASCII letters.
struct SizeParts {
    char number[FIELD_TEXT_SIZE];
    bool spaced;
    const char *unit;
};

static bool SplitSize(const char *value, SizeParts *parts)
{
    const char *unit = value + strlen(value);
    while (unit > value && IsLetter(unit[-1]))
        --unit;
    int length = (int)(unit - value);
    parts->spaced = length > 0 && value[length - 1] == ' ';
    length -= parts->spaced;
    parts->unit = unit;
    if (length >= FIELD_TEXT_SIZE)
        return false;
    snprintf(parts->number, sizeof parts->number, "%.*s", length, value);
    return IsNumber(parts->number);
}

// "KB, kB, MB, GB, KiB, MiB or GiB" into text.
static const char *UnitNames(char *text, int size)
{
    const char *names[sizeof SIZE_UNITS / sizeof SIZE_UNITS[0]];
    int count = 0;
    for (const auto &u : SIZE_UNITS)
        names[count++] = u.name;
    return ListNames(names, 0, count, text, size);
}

// The labels of the size presets: "1 CD, 2 CD, D5, ... or D5/6".
static const char *PresetLabels(char *text, int size)
{
    const char *labels[16];
    int count = 0;
    for (int i = 0; i < PRESETS_SIZE.count && count < 16; ++i)
        labels[count++] = PresetLabel(PresetEntry(PRESETS_SIZE, i));
    return ListNames(labels, 0, count, text, size);
}

// The units a near miss meant, by its prefix: the 1000-based unit and the
// 1024-based one, with their powers of bytes.
struct MeantUnits {
    char prefix;
    const char *units[2];
    const char *powers[2];
};
static const MeantUnits MEANT_UNITS[] = {
    {'k', {"kB", "KiB"}, {"10^3", "2^10"}},
    {'m', {"MB", "MiB"}, {"10^6", "2^20"}},
    {'g', {"GB", "GiB"}, {"10^9", "2^30"}},
};

// A prefix k, m or g of any case, alone or with a b of either case ("Mb" is
// also a megabit): the units it meant; 0 for any other letters.
static const MeantUnits *MeantBy(const char *unit)
{
    if (!unit[0] || (unit[1] && (LowerCase(unit[1]) != 'b' || unit[2])))
        return 0;
    for (const MeantUnits &m : MEANT_UNITS)
        if (LowerCase(unit[0]) == m.prefix)
            return &m;
    return 0;
}

// Why the text is no size, with the forms a near miss meant.
static const char *RefuseSize(const char *value, char reason[VALUE_REASON_SIZE])
{
    char units[64], presets[96];
    UnitNames(units, sizeof units);
    SizeParts parts;
    bool split = SplitSize(value, &parts);
    const MeantUnits *meant = split ? MeantBy(parts.unit) : 0;
    const char *space = split && parts.spaced ? " " : "";
    const char *comma = strchr(value, ',');
    if (comma && !strchr(comma + 1, ',') && strlen(value) < FIELD_TEXT_SIZE) {
        // Read with a point for the comma: taken, it is what was meant.
        char pointed[FIELD_TEXT_SIZE], text[FIELD_TEXT_SIZE];
        snprintf(pointed, sizeof pointed, "%s", value);
        pointed[comma - value] = '.';
        const char *why = ReadSizeValue(pointed, text, reason);
        if (!why)
            snprintf(reason, VALUE_REASON_SIZE, "a decimal comma: write %s", pointed);
        return why ? why : reason;
    }
    if (meant) {
        snprintf(reason, VALUE_REASON_SIZE,
                 "%s is no unit (units: %s%s): write %s%s%s (%s bytes) or %s%s%s (%s bytes)",
                 parts.unit, units, parts.unit[1] == 'b' ? "; b is a bit" : "", parts.number, space,
                 meant->units[0], meant->powers[0], parts.number, space, meant->units[1],
                 meant->powers[1]);
        return reason;
    }
    if (split && strcmp(parts.unit, "B") == 0) {
        char kb[FIELD_TEXT_SIZE];
        double bytes = atof(parts.number);
        if (isfinite(bytes / 1024)) {
            WriteExactly(bytes / 1024, kb);
            snprintf(reason, VALUE_REASON_SIZE, "B is no unit (units: %s): %s bytes are %s KB",
                     units, parts.number, kb);
            return reason;
        }
    }
    snprintf(reason, VALUE_REASON_SIZE,
             "not a size: a number of KB, a number and a unit (%s) or a preset (%s)", units,
             PresetLabels(presets, sizeof presets));
    return reason;
}

const char *ReadSizeValue(const char *value, char text[FIELD_TEXT_SIZE],
                          char reason[VALUE_REASON_SIZE])
{
    const char *entry = FindPreset(value);
    if (entry) {
        snprintf(text, FIELD_TEXT_SIZE, "%s", entry);
        return 0;
    }
    if (IsNumber(value))
        return ReadNumberValue(value, text);
    SizeParts parts;
    if (!SplitSize(value, &parts))
        return RefuseSize(value, reason);
    for (const auto &u : SIZE_UNITS) {
        if (u.anyCase ? !SameTextAnyCase(parts.unit, u.name) : strcmp(parts.unit, u.name) != 0)
            continue;
        double kb = atof(parts.number) * u.kb;
        if (!isfinite(kb))
            return "a size that is not finite";
        WriteExactly(kb, text);
        return 0;
    }
    return RefuseSize(value, reason);
}

const char *ReadFieldValue(TextGrammar grammar, const char *value, char text[FIELD_TEXT_SIZE],
                           char reason[VALUE_REASON_SIZE])
{
    switch (grammar) {
    case GRAMMAR_DIGITS:
        return ReadDigitsValue(value, text);
    case GRAMMAR_KBPS:
        return ReadKbpsValue(value, text);
    case GRAMMAR_RATE:
        return ReadFrameRateValue(value, text);
    case GRAMMAR_SIZE:
        return ReadSizeValue(value, text, reason);
    default:
        return ReadNumberValue(value, text);
    }
}

// Read from the right: seconds, minutes, hours.
const char *ReadDurationValue(const char *value, char parts[3][FIELD_TEXT_SIZE])
{
    static const char *const NOT_A_DURATION = "not a duration [[H:]M:]S";
    // Hours and minutes may be left out and then stay "0"; the loop always writes the seconds.
    snprintf(parts[0], FIELD_TEXT_SIZE, "0");
    snprintf(parts[1], FIELD_TEXT_SIZE, "0");
    const char *end = value + strlen(value);
    // Each round takes the piece after the last remaining colon. "1:30" puts "30" in parts[2],
    // then "1" in parts[1], and returns on reaching the start of the value.
    for (int part = 2;; --part) {
        const char *start = end;
        while (start > value && start[-1] != ':')
            --start;
        int length = (int)(end - start);
        if (length >= FIELD_TEXT_SIZE)
            return NOT_A_DURATION;
        memcpy(parts[part], start, length);
        parts[part][length] = '\0';
        // Only the seconds may be any number, such as "5.5"; minutes and hours must be digits. No
        // piece is held below 60, so "90" passes as seconds.
        if (part == 2 ? !IsNumber(parts[part]) : !IsDigits(parts[part], length))
            return NOT_A_DURATION;
        if (start == value)
            return 0;
        // Text is left although the hours are already read, so there were more than two colons.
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
