// The dialog's fields held in memory, behind the few window operations the
// calculation uses, with their Win32 names and the behaviour Windows documents
// for them. The command line computes over them; so do the native tests.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct MemoryField;
typedef MemoryField *HWND;
typedef unsigned int UINT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef int BOOL;
typedef uint32_t COLORREF;

#define BM_GETCHECK 0x00F0
#define CB_ADDSTRING 0x0143
#define CB_GETCURSEL 0x0147
#define CB_ERR (-1)
#define BST_UNCHECKED 0
#define BST_CHECKED 1

enum MemoryFieldKind {
    FIELD_DIALOG,
    FIELD_EDIT,     // raises a change notification when its text is set
    FIELD_COMBO,    // editable combo box: a text, and no notification
    FIELD_DROPLIST, // drop-down list: a selection; setting its text fails
    FIELD_STATIC,
    FIELD_BUTTON    // radio button or check box: a check state
};

struct MemoryField {
    unsigned short id;
    unsigned char kind;
    bool enabled;
    int check;
    int selection;
    char *text;      // 0 while empty; otherwise allocated, of any length
    size_t capacity;
};

// Builds every field of the dialog with the template's kinds and enable
// states, empty and unchecked, and fills g_dialog and g_controls with them.
void InitMemoryFields();
// Releases the texts; the fields are empty afterwards.
void FreeMemoryFields();
// The field with this identifier, or 0.
HWND MemoryFieldById(int id);

// The whole text, as the field holds it ("" when empty).
const char *MemoryFieldText(HWND field);
// Sets a text as the user's typing does: without the write hook.
BOOL SetMemoryFieldText(HWND field, const char *text);

// Called after every SetWindowTextA that set a field's text, with that field:
// where a real edit would notify its dialog.
extern void (*g_fieldWriteHook)(HWND field);

int GetWindowTextA(HWND field, char *text, int maxCount);
BOOL SetWindowTextA(HWND field, const char *text);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Answers BM_GETCHECK and CB_GETCURSEL. Lists are not kept: CB_ADDSTRING
// answers CB_ERR, as a failed add does, and any other message 0.
LRESULT SendMessageA(HWND field, UINT message, WPARAM wParam, LPARAM lParam);
BOOL EnableWindow(HWND field, BOOL enable);
