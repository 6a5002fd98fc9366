// The second floor for start-up: the same dialog template, and the start-up
// calls the program is meant to make, in their order, with their own
// parameters, followed by one pass's field reads and writes. Nothing else:
// no arithmetic, no guard of overfull fields, no display-scale code.
#include <stddef.h>

#include "core/preset_lists.h"
#include "core/start_state.h"
#include "pass_io.h"

namespace {
const UINT WMU_START = WM_APP + 1;
const UINT WMU_RECALC = WM_APP + 2;

HINSTANCE g_instance;
HMENU g_sysMenu;
HFONT g_font;
WNDPROC g_originalEditProc;
HWND g_writeGuard;

LRESULT CALLBACK SizeEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Passes each message on unchanged. CallWindowProcA is needed, as the value SetWindowLongA
    // returned may be a handle that cannot be called as a plain function.
    return CallWindowProcA(g_originalEditProc, edit, message, wParam, lParam);
}

void InsertItem(UINT before, UINT id, UINT type, UINT state, const char *label)
{
    MENUITEMINFOA item = {};
    // The size stops before hbmpItem, the structure's last member, which gives the form that older
    // Windows versions take; MIIM_TYPE in the mask belongs to that form.
    item.cbSize = offsetof(MENUITEMINFOA, hbmpItem);
    item.fMask = MIIM_STATE | MIIM_ID | MIIM_TYPE;
    item.fType = type;
    item.fState = state;
    item.wID = id;
    item.dwTypeData = (char *)label;
    // FALSE makes before a command id and not a position, so the item with that id must already be
    // in the menu.
    InsertMenuItemA(g_sysMenu, before, FALSE, &item);
}

// Adds the entries to one combo box and sets or selects its start-up entry.
void Load(const PresetList &list, int id)
{
    for (int i = 0; i < list.count; ++i)
        SendMessageA(Control(id), CB_ADDSTRING, 0, (LPARAM)PresetEntry(list, i));
    const char *start = StartText(id);
    // The list's address, not its contents, tells the format list apart: its entry is selected by
    // text, searching from the top (-1), while the other boxes take the text as if typed.
    if (&list == &PRESETS_FORMAT)
        SendMessageA(Control(id), CB_SELECTSTRING, (WPARAM)-1, (LPARAM)start);
    else
        SetWindowTextA(Control(id), start);
}

void InitDialog(HWND dialog)
{
    g_dialog = dialog;
    SetClassLongA(dialog, GCL_HICON, (LONG)LoadIconA(g_instance, MAKEINTRESOURCEA(IDI_MAIN)));
    g_sysMenu = GetSystemMenu(dialog, FALSE);
    // Each entry goes before the one just inserted, so the menu reads XVID, DIVX, separator, Close
    // from top to bottom.
    InsertItem(SC_CLOSE, IDM_MODE_SEPARATOR, MFT_SEPARATOR, 0, 0);
    InsertItem(IDM_MODE_SEPARATOR, IDM_MODE_DIVX, MFT_STRING | MFT_RADIOCHECK, MFS_UNCHECKED,
               "D I V X ");
    InsertItem(IDM_MODE_DIVX, IDM_MODE_XVID, MFT_STRING | MFT_RADIOCHECK, MFS_CHECKED, "X V I D ");
    DrawMenuBar(dialog);
    FindControls(dialog);
    g_font = CreateFontA(-11, 0, 0, 0, FW_SEMIBOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, "Tahoma");
    for (int id : SEMIBOLD_IDS)
        SendMessageA(GetDlgItem(dialog, id), WM_SETFONT, (WPARAM)g_font, FALSE);
    Load(PRESETS_SIZE, IDC_SIZE_PRESET);
    Load(PRESETS_MULTIPLIER, IDC_SIZE_MUL);
    Load(PRESETS_DIVISOR, IDC_SIZE_DIV);
    Load(PRESETS_FPS, IDC_FPS);
    Load(PRESETS_TRACKS, IDC_A_TRACKS);
    Load(PRESETS_FORMAT, IDC_A_FORMAT);
    Load(PRESETS_RATE, IDC_A_RATE);
    Load(PRESETS_INTERLEAVE, IDC_A_IL_FRAMES);
    Load(PRESETS_TRACKS, IDC_B_TRACKS);
    Load(PRESETS_FORMAT, IDC_B_FORMAT);
    Load(PRESETS_RATE, IDC_B_RATE);
    Load(PRESETS_INTERLEAVE, IDC_B_IL_FRAMES);
    CheckRadioButton(dialog, IDC_BY_DURATION, IDC_BY_FRAMES, IDC_BY_FRAMES);
    CheckRadioButton(dialog, IDC_A_BY_RATE, IDC_A_BY_SIZE, IDC_A_BY_RATE);
    CheckRadioButton(dialog, IDC_B_BY_RATE, IDC_B_BY_SIZE, IDC_B_BY_RATE);
    // The first call's result is dropped and the second's kept: one saved procedure serves both
    // size fields, which holds because both had the same one.
    SetWindowLongA(Control(IDC_A_SIZE), GWL_WNDPROC, (LONG)SizeEditProc);
    g_originalEditProc =
        (WNDPROC)SetWindowLongA(Control(IDC_B_SIZE), GWL_WNDPROC, (LONG)SizeEditProc);
    // Posted, so that WMU_START is handled after WM_INITDIALOG has returned.
    PostMessageA(dialog, WMU_START, 0, 0);
}

INT_PTR CALLBACK FloorProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        InitDialog(dialog);
        // FALSE keeps the dialog manager from setting the default focus; WMU_START sets it.
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return FALSE;
    case WMU_START:
        SetFocus(Control(IDC_FRAMES));
        // Both ends of the selection lie at the text's length, sizeof less the closing zero, which
        // puts the caret behind the last digit.
        PostMessageA(Control(IDC_FRAMES), EM_SETSEL, sizeof START_TEXT_FRAMES - 1,
                     sizeof START_TEXT_FRAMES - 1);
        PostMessageA(dialog, WMU_RECALC, 0, 0);
        return FALSE;
    case WMU_RECALC:
        PassFieldIo("X V I D  Ondrel", &g_writeGuard);
        return FALSE;
    }
    return FALSE;
}
} // namespace

extern "C" void WINAPI StartupCallsEntry()
{
    g_instance = GetModuleHandleA(0);
    DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_MAIN), 0, FloorProc, 0);
    ExitProcess(0);
}
