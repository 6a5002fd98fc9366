// Fields whose text is wider than the field, under Wine. The program itself
// writes such texts: a huge result, or a length or audio size written while
// its field was disabled. Windows refuses a key that would insert into such a
// field and keeps the text. Wine 8's edit fits the text by removing
// characters before the caret, and at position 0 writes before its own
// buffer, damaging the heap. So under Wine, while the text outside the
// selection is wider than the field, this subclass takes over every edit of
// the text: an insertion is refused, a deletion removes exactly what it
// should. On Windows nothing is subclassed.
#include "shell/shell.h"

#include <string.h>

#include "platform/wine.h"
#include "shell/control_table.h"

struct GuardedEdit {
    HWND edit;
    WNDPROC next;
};

// Every field the user can edit: the edits and the edits of the combo boxes.
static const int GUARDED_COUNT = FIELD_COUNT;
static GuardedEdit g_guarded[GUARDED_COUNT];
static int g_guardedCount;

static void Guard(HWND edit)
{
    if (!edit || g_guardedCount == GUARDED_COUNT)
        return;
    g_guarded[g_guardedCount].edit = edit;
    g_guarded[g_guardedCount].next =
        (WNDPROC)SetWindowLongPtrA(edit, GWLP_WNDPROC, (LONG_PTR)OverfullEditProc);
    ++g_guardedCount;
}

void GuardOverfullEdits()
{
    if (!RunningOnWine())
        return;
    g_guardedCount = 0;
    for (int i = 0; i < FIELD_COUNT; ++i)
        if (FIELD_TABLE[i].kind == FIELD_EDIT)
            Guard(g_fields[i]);
    // The combo box names its own edit, so no window list is searched for it.
    for (int i = 0; i < FIELD_COUNT; ++i) {
        COMBOBOXINFO parts = {};
        parts.cbSize = sizeof parts;
        if (FIELD_TABLE[i].kind == FIELD_COMBO && GetComboBoxInfo(g_fields[i], &parts))
            Guard(parts.hwndItem);
    }
}

static WNDPROC NextProc(HWND edit)
{
    for (int i = 0; i < g_guardedCount; ++i)
        if (g_guarded[i].edit == edit)
            return g_guarded[i].next;
    return DefWindowProcA;
}

// The edit's text, in a buffer of the process heap; 0 when it cannot be had.
static wchar_t *TextOf(HWND edit, int *length)
{
    *length = GetWindowTextLengthW(edit);
    wchar_t *text = (wchar_t *)HeapAlloc(GetProcessHeap(), 0, (*length + 1) * sizeof(wchar_t));
    if (text)
        *length = GetWindowTextW(edit, text, *length + 1);
    return text;
}

struct Selection {
    DWORD start, end;
};

static Selection SelectionOf(HWND edit)
{
    Selection s = {0, 0};
    SendMessageW(edit, EM_GETSEL, (WPARAM)&s.start, (LPARAM)&s.end);
    return s;
}

// Whether the text outside the selection is wider than the formatting
// rectangle: then nothing inserted could fit.
static bool Overfull(HWND edit)
{
    int length;
    wchar_t *text = TextOf(edit, &length);
    if (!text)
        return true;
    Selection s = SelectionOf(edit);
    if (s.end > (DWORD)length)
        s.end = length;
    if (s.start > s.end)
        s.start = s.end;
    HDC dc = GetDC(edit);
    HGDIOBJ font = SelectObject(dc, (HGDIOBJ)SendMessageW(edit, WM_GETFONT, 0, 0));
    SIZE before = {0, 0}, after = {0, 0};
    GetTextExtentPoint32W(dc, text, s.start, &before);
    GetTextExtentPoint32W(dc, text + s.end, length - s.end, &after);
    SelectObject(dc, font);
    ReleaseDC(edit, dc);
    HeapFree(GetProcessHeap(), 0, text);
    RECT area;
    SendMessageW(edit, EM_GETRECT, 0, (LPARAM)&area);
    return before.cx + after.cx > area.right - area.left;
}

// Removes the characters from..to and puts the caret where they were. The
// edit's notification routes the pass; a combo box raises none for it, so the
// pass is posted here with the combo box as trigger.
static void Remove(HWND edit, DWORD from, DWORD to)
{
    int length;
    wchar_t *text = TextOf(edit, &length);
    if (!text)
        return;
    if (to > (DWORD)length)
        to = length;
    if (from < to) {
        memmove(text + from, text + to, (length - to + 1) * sizeof(wchar_t));
        SendMessageW(edit, WM_SETTEXT, 0, (LPARAM)text);
        SendMessageW(edit, EM_SETSEL, from, from);
        HWND parent = GetParent(edit);
        if (parent != g_dialog)
            PostMessageA(g_dialog, WMU_RECALC, (WPARAM)parent, 0);
    }
    HeapFree(GetProcessHeap(), 0, text);
}

static void RemoveSelection(HWND edit)
{
    Selection s = SelectionOf(edit);
    Remove(edit, s.start, s.end);
}

// Typing or pasting over a selection removes only the selection.
static void Insert(HWND edit)
{
    RemoveSelection(edit);
}

static void Paste(HWND edit)
{
    if (IsClipboardFormatAvailable(CF_UNICODETEXT) || IsClipboardFormatAvailable(CF_TEXT))
        Insert(edit);
}

static void Cut(HWND edit, WNDPROC next)
{
    CallWindowProcA(next, edit, WM_COPY, 0, 0);
    RemoveSelection(edit);
}

// The keys as the edit control handles them: Delete removes the selection or
// the character after the caret; with Shift it cuts the selection or removes
// the character before; with Ctrl it removes to the end.
static void DeleteKey(HWND edit, WNDPROC next)
{
    bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    if (shift && control)
        return;
    Selection s = SelectionOf(edit);
    if (s.start != s.end) {
        if (shift)
            Cut(edit, next);
        else
            Remove(edit, s.start, s.end);
    } else if (shift) {
        if (s.start > 0)
            Remove(edit, s.start - 1, s.start);
    } else {
        Remove(edit, s.start, control ? (DWORD)GetWindowTextLengthW(edit) : s.start + 1);
    }
}

static void Backspace(HWND edit)
{
    Selection s = SelectionOf(edit);
    if (s.start != s.end)
        Remove(edit, s.start, s.end);
    else if (s.start > 0)
        Remove(edit, s.start - 1, s.start);
}

// Whether the message changes the text; queries and moves are passed on.
static bool Edits(UINT message, WPARAM wParam)
{
    switch (message) {
    case WM_CHAR:
        return wParam >= 0x20 || wParam == VK_BACK || wParam == 0x16 || wParam == 0x18 ||
               wParam == 0x1A;
    case WM_UNICHAR:
        return wParam != UNICODE_NOCHAR;
    case WM_KEYDOWN:
        return wParam == VK_DELETE ||
               (wParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0);
    case WM_IME_CHAR:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case EM_REPLACESEL:
        return true;
    }
    return false;
}

// Does what the message does to an overfull field. An undo is refused: it
// would insert what it restores.
static void TakeOver(HWND edit, UINT message, WPARAM wParam, WNDPROC next)
{
    switch (message) {
    case WM_CHAR:
        switch (wParam) {
        case VK_BACK:
            Backspace(edit);
            return;
        case 0x16: // Ctrl+V
            Paste(edit);
            return;
        case 0x18: // Ctrl+X
            Cut(edit, next);
            return;
        case 0x1A: // Ctrl+Z
            return;
        }
        Insert(edit);
        return;
    case WM_UNICHAR:
    case WM_IME_CHAR:
    case EM_REPLACESEL:
        Insert(edit);
        return;
    case WM_KEYDOWN:
        if (wParam == VK_DELETE)
            DeleteKey(edit, next);
        else
            Paste(edit); // Shift+Insert
        return;
    case WM_PASTE:
        Paste(edit);
        return;
    case WM_CUT:
        Cut(edit, next);
        return;
    case WM_CLEAR:
        RemoveSelection(edit);
        return;
    }
}

LRESULT CALLBACK OverfullEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC next = NextProc(edit);
    if (Edits(message, wParam) && Overfull(edit)) {
        TakeOver(edit, message, wParam, next);
        return 0;
    }
    return CallWindowProcA(next, edit, message, wParam, lParam);
}
