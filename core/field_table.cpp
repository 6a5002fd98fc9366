/*
 * Keeps one constant row for each dialog field and answers questions about a field from its row.
 * Lookups by control identifier go through FieldIndex, a linear scan, and FieldById, which turns
 * the index into a pointer into the table; FieldPresets and StartText build on that pointer.
 * WriteJsonKey and PageName take a row the caller already has and derive its other names. Two
 * static assertions check name lengths and the layout of the audio groups while compiling, so a
 * bad edit of the table stops the build. Nothing here changes at run time, so calls need no order.
 */
#include "core/field_table.h"

// Constant data: the dialog and the page's module run no constructors.
constexpr FieldInfo FIELD_TABLE[FIELD_COUNT] = {
    // identifier, kind, name, page's name, preset list, its start entry / start text, grammar
    {IDC_SIZE_PRESET, FIELD_COMBO, "size", "size-preset", LIST_SIZE, START_SIZE, 0, GRAMMAR_SIZE},
    {IDC_SIZE_MUL, FIELD_COMBO, "multiplier", "size-mul", LIST_MULTIPLIER, START_MULTIPLIER, 0,
     GRAMMAR_NUMBER},
    {IDC_SIZE_DIV, FIELD_COMBO, "divisor", "size-div", LIST_DIVISOR, START_DIVISOR, 0,
     GRAMMAR_NUMBER},
    {IDC_SIZE_KB, FIELD_EDIT, "size-kb", 0, LIST_NONE, 0, "", GRAMMAR_NUMBER},
    {IDC_BITRATE, FIELD_OUTPUT, "bitrate", 0, LIST_NONE, 0, "", GRAMMAR_KBPS},
    {IDC_FPS, FIELD_COMBO, "fps", 0, LIST_FPS, START_FPS, 0, GRAMMAR_RATE},
    {IDC_BY_DURATION, FIELD_RADIO, "by-duration", 0, LIST_NONE, 0, "", GRAMMAR_NONE},
    {IDC_BY_FRAMES, FIELD_RADIO, "by-frames", 0, LIST_NONE, 0, "", GRAMMAR_NONE},
    {IDC_HOURS, FIELD_EDIT, "hours", 0, LIST_NONE, 0, START_TEXT_HOURS, GRAMMAR_DIGITS},
    {IDC_MINUTES, FIELD_EDIT, "minutes", 0, LIST_NONE, 0, START_TEXT_MINUTES, GRAMMAR_DIGITS},
    {IDC_SECONDS, FIELD_EDIT, "seconds", 0, LIST_NONE, 0, START_TEXT_SECONDS, GRAMMAR_NUMBER},
    {IDC_FRAMES, FIELD_EDIT, "frames", 0, LIST_NONE, 0, START_TEXT_FRAMES, GRAMMAR_DIGITS},
    {IDC_A_TRACKS, FIELD_COMBO, "a-tracks", 0, LIST_TRACKS, START_TRACKS_A, 0, GRAMMAR_DIGITS},
    {IDC_A_FORMAT, FIELD_LIST, "a-format", 0, LIST_FORMAT, START_FORMAT, 0, GRAMMAR_NONE},
    {IDC_A_BY_RATE, FIELD_RADIO, "a-by-rate", 0, LIST_NONE, 0, "", GRAMMAR_NONE},
    {IDC_A_BY_SIZE, FIELD_RADIO, "a-by-size", 0, LIST_NONE, 0, "", GRAMMAR_NONE},
    {IDC_A_RATE, FIELD_COMBO, "a-kbps", "a-rate", LIST_RATE, START_RATE, 0, GRAMMAR_KBPS},
    {IDC_A_SIZE, FIELD_EDIT, "a-kb", "a-size", LIST_NONE, 0, "", GRAMMAR_NUMBER},
    {IDC_A_IL_FRAMES, FIELD_COMBO, "a-interleave", "a-il-frames", LIST_INTERLEAVE, START_INTERLEAVE,
     0, GRAMMAR_DIGITS},
    {IDC_A_IL_DELAY, FIELD_OUTPUT, "a-delay", "a-il-delay", LIST_NONE, 0, START_TEXT_DELAY,
     GRAMMAR_NONE},
    {IDC_B_TRACKS, FIELD_COMBO, "b-tracks", 0, LIST_TRACKS, START_TRACKS_B, 0, GRAMMAR_DIGITS},
    {IDC_B_FORMAT, FIELD_LIST, "b-format", 0, LIST_FORMAT, START_FORMAT, 0, GRAMMAR_NONE},
    {IDC_B_BY_RATE, FIELD_RADIO, "b-by-rate", 0, LIST_NONE, 0, "", GRAMMAR_NONE},
    {IDC_B_BY_SIZE, FIELD_RADIO, "b-by-size", 0, LIST_NONE, 0, "", GRAMMAR_NONE},
    {IDC_B_RATE, FIELD_COMBO, "b-kbps", "b-rate", LIST_RATE, START_RATE, 0, GRAMMAR_KBPS},
    {IDC_B_SIZE, FIELD_EDIT, "b-kb", "b-size", LIST_NONE, 0, "", GRAMMAR_NUMBER},
    {IDC_B_IL_FRAMES, FIELD_COMBO, "b-interleave", "b-il-frames", LIST_INTERLEAVE, START_INTERLEAVE,
     0, GRAMMAR_DIGITS},
    {IDC_B_IL_DELAY, FIELD_OUTPUT, "b-delay", "b-il-delay", LIST_NONE, 0, START_TEXT_DELAY,
     GRAMMAR_NONE},
    {IDC_FRAME_OVERHEAD, FIELD_CHECK, "frame-overhead", 0, LIST_NONE, 0, "", GRAMMAR_NONE},
    {IDM_MODE_XVID, FIELD_MODE, "mode-xvid", 0, LIST_NONE, 0, "", GRAMMAR_NONE},
    {IDM_MODE_DIVX, FIELD_MODE, "mode-divx", 0, LIST_NONE, 0, "", GRAMMAR_NONE},
};

// Checks of the table as the compiler reads it.
constexpr bool Same(const char *a, const char *b)
{
    while (*a && *a == *b)
        ++a, ++b;
    // Equal only when both texts end together: for "ab" and "abc" the loop stops at '\0' against
    // 'c', which gives false.
    return *a == *b;
}

constexpr int Length(const char *text)
{
    int length = 0;
    while (text[length])
        ++length;
    return length;
}

// The >= leaves room for the terminator: with a size of 16, a name may have at most 15 characters.
// "frame-overhead" has 14.
constexpr bool NamesFit()
{
    for (const FieldInfo &field : FIELD_TABLE)
        if (Length(field.name) >= FIELD_NAME_SIZE)
            return false;
    return true;
}
static_assert(NamesFit(), "every name fits FIELD_NAME_SIZE");

// Group B's rows are group A's in the same order, one group's distance on in
// identifiers, named with b for a.
constexpr int RowOf(int id)
{
    int row = 0;
    while (row < FIELD_COUNT && FIELD_TABLE[row].id != id)
        ++row;
    // FIELD_COUNT here means not found, unlike FieldIndex, which gives -1.
    return row;
}

constexpr bool GroupBMirrorsA()
{
    // The distance between the two track rows is the group's length: rows 12 and 20 give 8 rows to
    // compare.
    const int A = RowOf(IDC_A_TRACKS), B = RowOf(IDC_B_TRACKS), ROWS = B - A;
    for (int i = 0; i < ROWS; ++i) {
        const FieldInfo &a = FIELD_TABLE[A + i], &b = FIELD_TABLE[B + i];
        // Names are compared from their second character, so "a-kbps" matches "b-kbps". Page
        // names, presets, start values and grammars are not compared; the groups start from
        // different track entries.
        if (b.id != a.id + IDC_GROUP_DISTANCE || b.kind != a.kind || a.name[0] != 'a' ||
            b.name[0] != 'b' || !Same(a.name + 1, b.name + 1))
            return false;
    }
    // The row right after group B must be the frame overhead's, row 28 here. This catches a row
    // added at the end of group B alone, which the loop would not reach.
    return B + ROWS < FIELD_COUNT && FIELD_TABLE[B + ROWS].id == IDC_FRAME_OVERHEAD;
}
static_assert(GroupBMirrorsA(), "group B's rows mirror group A's");

int FieldIndex(int id)
{
    for (int i = 0; i < FIELD_COUNT; ++i)
        if (FIELD_TABLE[i].id == id)
            return i;
    return -1;
}

const FieldInfo *FieldById(int id)
{
    int i = FieldIndex(id);
    return i < 0 ? 0 : &FIELD_TABLE[i];
}

const PresetList *FieldPresets(int id)
{
    const FieldInfo *field = FieldById(id);
    return field ? PresetListNamed(field->presets) : 0;
}

void WriteJsonKey(const FieldInfo &field, char key[FIELD_NAME_SIZE])
{
    int i = 0;
    // Stops at 15 characters so that the terminator below always fits; "a-by-rate" becomes
    // "a_by_rate".
    for (; field.name[i] && i < FIELD_NAME_SIZE - 1; ++i)
        key[i] = field.name[i] == '-' ? '_' : field.name[i];
    key[i] = '\0';
}

const char *PageName(const FieldInfo &field)
{
    // The rate field of group A gives "a-rate" though its name is "a-kbps"; "fps" has no page name
    // of its own and gives "fps".
    return field.pageName ? field.pageName : field.name;
}

const char *StartText(int id)
{
    const FieldInfo *field = FieldById(id);
    if (!field)
        return "";
    // The list must be tested first: rows with a preset list hold 0 as startText, and returning
    // that would hand the caller a null pointer.
    if (field->presets != LIST_NONE)
        return PresetEntry(*PresetListNamed(field->presets), field->startEntry);
    return field->startText;
}
