/*
 * Stands in for the dialog's windows with a static array of fields, one for each row of LAYOUT.
 * InitMemoryFields resets the array and points g_dialog and g_controls into it, so it has to run
 * before code that works through those handles. A handle is a plain pointer to a MemoryField, and
 * the functions that take one need it non-null.
 */
#include "memory_fields/memory_fields.h"

#include <stdlib.h>
#include <string.h>

#include "calc/control_table.h"

void (*g_fieldWriteHook)(HWND field);

struct FieldLayout {
    unsigned short id;
    unsigned char kind;
    bool enabled;
};

// Every control the calculation or the command line reaches, as the template
// and start-up leave it: the derived length and audio size fields disabled.
static const FieldLayout LAYOUT[] = {
    {IDC_SIZE_PRESET, FIELD_COMBO, true}, {IDC_SIZE_MUL, FIELD_COMBO, true},
    {IDC_SIZE_DIV, FIELD_COMBO, true}, {IDC_SIZE_KB, FIELD_EDIT, true},
    {IDC_BITRATE_LABEL, FIELD_STATIC, true}, {IDC_BITRATE, FIELD_EDIT, true},
    {IDC_VIDEO_GROUP, FIELD_STATIC, true}, {IDC_A_GROUP, FIELD_STATIC, true},
    {IDC_B_GROUP, FIELD_STATIC, true}, {IDC_A_IL_GROUP, FIELD_STATIC, true},
    {IDC_B_IL_GROUP, FIELD_STATIC, true}, {IDC_FPS, FIELD_COMBO, true},
    {IDC_BY_DURATION, FIELD_BUTTON, true}, {IDC_BY_FRAMES, FIELD_BUTTON, true},
    {IDC_HOURS, FIELD_EDIT, false}, {IDC_MINUTES, FIELD_EDIT, false},
    {IDC_SECONDS, FIELD_EDIT, false}, {IDC_FRAMES, FIELD_EDIT, true},
    {IDC_A_TRACKS, FIELD_COMBO, true}, {IDC_A_FORMAT, FIELD_DROPLIST, true},
    {IDC_A_BY_RATE, FIELD_BUTTON, true}, {IDC_A_BY_SIZE, FIELD_BUTTON, true},
    {IDC_A_RATE, FIELD_COMBO, true}, {IDC_A_SIZE, FIELD_EDIT, false},
    {IDC_A_IL_FRAMES, FIELD_COMBO, true}, {IDC_A_IL_DELAY, FIELD_STATIC, true},
    {IDC_B_TRACKS, FIELD_COMBO, true}, {IDC_B_FORMAT, FIELD_DROPLIST, true},
    {IDC_B_BY_RATE, FIELD_BUTTON, true}, {IDC_B_BY_SIZE, FIELD_BUTTON, true},
    {IDC_B_RATE, FIELD_COMBO, true}, {IDC_B_SIZE, FIELD_EDIT, false},
    {IDC_B_IL_FRAMES, FIELD_COMBO, true}, {IDC_B_IL_DELAY, FIELD_STATIC, true},
    {IDC_FRAME_OVERHEAD, FIELD_BUTTON, true}, {IDC_CLOSE_BUTTON, FIELD_BUTTON, true},
};

static const int FIELD_COUNT = sizeof LAYOUT / sizeof LAYOUT[0];

static MemoryField g_dialogField;
static MemoryField g_fields[FIELD_COUNT];

void InitMemoryFields()
{
    // Frees the texts before the memset below clears their pointers, which would leak them on a
    // repeated init.
    FreeMemoryFields();
    g_dialogField.kind = FIELD_DIALOG;
    g_dialogField.enabled = true;
    for (int i = 0; i < FIELD_COUNT; ++i) {
        MemoryField *field = &g_fields[i];
        memset(field, 0, sizeof *field);
        field->id = LAYOUT[i].id;
        field->kind = LAYOUT[i].kind;
        field->enabled = LAYOUT[i].enabled;
        // A selection of 0 would mean the first entry; CB_ERR means none.
        field->selection = CB_ERR;
    }
    g_dialog = &g_dialogField;
    for (int i = 0; i < CI_COUNT; ++i)
        g_controls[i].handle = MemoryFieldById(g_controls[i].id);
}

void FreeMemoryFields()
{
    for (int i = 0; i < FIELD_COUNT; ++i) {
        free(g_fields[i].text);
        g_fields[i].text = 0;
        // Goes to 0 with the pointer, or the next SetMemoryFieldText would skip the allocation and
        // copy into a null buffer.
        g_fields[i].capacity = 0;
    }
}

HWND MemoryFieldById(int id)
{
    for (int i = 0; i < FIELD_COUNT; ++i)
        if (g_fields[i].id == id)
            return &g_fields[i];
    return 0;
}

const char *MemoryFieldText(HWND field)
{
    return field->text ? field->text : "";
}

BOOL SetMemoryFieldText(HWND field, const char *text)
{
    if (field->kind == FIELD_DROPLIST)
        return 0;
    size_t length = strlen(text);
    // The capacity counts the terminator: at 6, a text of length 5 fits in place, while one of
    // length 6 grows the buffer to 7.
    if (length >= field->capacity) {
        // A failed realloc leaves the old block alone, so the field keeps its former text.
        char *grown = (char *)realloc(field->text, length + 1);
        if (!grown)
            return 0;
        field->text = grown;
        field->capacity = length + 1;
    }
    memcpy(field->text, text, length + 1);
    return 1;
}

int GetWindowTextA(HWND field, char *text, int maxCount)
{
    if (maxCount <= 0)
        return 0;
    const char *whole = MemoryFieldText(field);
    size_t length = strlen(whole);
    // One byte is kept for the terminator: with maxCount 4, "12345" is cut to "123" and 3 is
    // returned.
    if (length > (size_t)maxCount - 1)
        length = (size_t)maxCount - 1;
    memcpy(text, whole, length);
    text[length] = '\0';
    return (int)length;
}

BOOL SetWindowTextA(HWND field, const char *text)
{
    if (!SetMemoryFieldText(field, text))
        return 0;
    // Comes after the store, so the hook reads the new text; it is called for whatever kind of
    // field took the text.
    if (g_fieldWriteHook)
        g_fieldWriteHook(field);
    return 1;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    (void)dialog;
    HWND button = MemoryFieldById(id);
    return button ? (UINT)button->check : 0;
}

LRESULT SendMessageA(HWND field, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    switch (message) {
    case BM_GETCHECK:
        return field->check;
    case CB_GETCURSEL:
        return field->selection;
    case CB_ADDSTRING:
        return CB_ERR;
    }
    return 0;
}

// The result tells whether the field was disabled before the call, not whether the call worked.
BOOL EnableWindow(HWND field, BOOL enable)
{
    BOOL wasDisabled = !field->enabled;
    field->enabled = enable != 0;
    return wasDisabled;
}
