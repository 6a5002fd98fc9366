// Preparing the dialog on WM_INITDIALOG, and the focus and first pass after it.
#include <stddef.h>

#include "core/start_state.h"
#include "shell/control_table.h"
#include "shell/shell.h"
#include "shell/startup_trace.h"

HINSTANCE g_instance;
HMENU g_sysMenu;
HFONT g_font;

// The item record in its original 44-byte form, which every system accepts.
static const UINT MENU_ITEM_RECORD_SIZE = offsetof(MENUITEMINFOA, hbmpItem);

static void InsertModeItem(UINT before, UINT id, UINT type, UINT state, const char *label)
{
    MENUITEMINFOA item = {};
    item.cbSize = MENU_ITEM_RECORD_SIZE;
    item.fMask = MIIM_STATE | MIIM_ID | MIIM_TYPE;
    item.fType = type;
    item.fState = state;
    item.wID = id;
    item.dwTypeData = (char *)label;
    InsertMenuItemA(g_sysMenu, before, FALSE, &item);
}

// The semibold texts are as tall as the dialog's own 8-point font, which the
// dialog manager made for the display scale: 11 pixels at 96 dpi, 16 at 144,
// 21 at 192.
static int SemiboldHeight(HWND dialog)
{
    LOGFONTA dialogFont = {};
    GetObjectA((HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0), sizeof dialogFont, &dialogFont);
    return dialogFont.lfHeight;
}

void FillLists(const PresetList &list, HWND first, HWND second)
{
    for (int i = 0; i < list.count; ++i) {
        const char *text = PresetEntry(list, i);
        SendMessageA(first, CB_ADDSTRING, 0, (LPARAM)text);
        if (second)
            SendMessageA(second, CB_ADDSTRING, 0, (LPARAM)text);
    }
}

// Each field's list, followed at once by its start-up value: a drop-down
// list gets its start-up entry selected, every other combo box the entry's text.
static void LoadPresetLists()
{
    for (int i = 0; i < FIELD_COUNT; ++i) {
        const FieldInfo &field = FIELD_TABLE[i];
        if (field.presets == LIST_NONE)
            continue;
        FillLists(*PresetListNamed(field.presets), g_fields[i], 0);
        const char *entry = StartText(field.id);
        if (field.kind == FIELD_LIST)
            SendMessageA(g_fields[i], CB_SELECTSTRING, (WPARAM)-1, (LPARAM)entry);
        else
            SetWindowTextA(g_fields[i], entry);
    }
}

void OnInitDialog(HWND dialog)
{
    STARTUP_STAMP(STAMP_INIT_DIALOG);
    g_dialog = dialog;
    SetClassLongA(dialog, GCL_HICON, (LONG)LoadIconA(g_instance, MAKEINTRESOURCEA(IDI_MAIN)));
    STARTUP_STAMP(STAMP_ICON);

    g_sysMenu = GetSystemMenu(dialog, FALSE);
    InsertModeItem(SC_CLOSE, IDM_MODE_SEPARATOR, MFT_SEPARATOR, 0, 0);
    InsertModeItem(IDM_MODE_SEPARATOR, IDM_MODE_DIVX, MFT_STRING | MFT_RADIOCHECK, MFS_UNCHECKED,
                   MODE_LABELS[MODE_DIVX]);
    InsertModeItem(IDM_MODE_DIVX, IDM_MODE_XVID, MFT_STRING | MFT_RADIOCHECK, MFS_CHECKED,
                   MODE_LABELS[MODE_XVID]);
    DrawMenuBar(dialog);
    STARTUP_STAMP(STAMP_SYSTEM_MENU);

    FindControls(dialog);
    STARTUP_STAMP(STAMP_CONTROL_TABLE);

    int height = SemiboldHeight(dialog);
    STARTUP_STAMP(STAMP_FONT_HEIGHT);
    g_font = CreateFontA(height, 0, 0, 0, FW_SEMIBOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, "Tahoma");
    STARTUP_STAMP(STAMP_FONT_CREATED);
    for (int id : SEMIBOLD_IDS)
        SendMessageA(GetDlgItem(dialog, id), WM_SETFONT, (WPARAM)g_font, FALSE);
    STARTUP_STAMP(STAMP_FONT_SET);

    LoadPresetLists();
    STARTUP_STAMP(STAMP_LISTS);

    CheckRadioButton(dialog, IDC_BY_DURATION, IDC_BY_FRAMES, START_BY_FRAMES ? IDC_BY_FRAMES : IDC_BY_DURATION);
    CheckRadioButton(dialog, IDC_A_BY_RATE, IDC_A_BY_SIZE, START_BY_SIZE ? IDC_A_BY_SIZE : IDC_A_BY_RATE);
    CheckRadioButton(dialog, IDC_B_BY_RATE, IDC_B_BY_SIZE, START_BY_SIZE ? IDC_B_BY_SIZE : IDC_B_BY_RATE);
    STARTUP_STAMP(STAMP_RADIOS);

    SetWindowLongA(Control(IDC_A_SIZE), GWL_WNDPROC, (LONG)AudioSizeEditProc);
    g_originalEditProc =
        (WNDPROC)SetWindowLongA(Control(IDC_B_SIZE), GWL_WNDPROC, (LONG)AudioSizeEditProc);
    STARTUP_STAMP(STAMP_SIZE_EDITS);
    GuardOverfullEdits();
    STARTUP_STAMP(STAMP_GUARD);

    PostMessageA(dialog, WMU_START, 0, 0);
    STARTUP_STAMP(STAMP_START_POSTED);
}

void OnStart(HWND dialog)
{
    STARTUP_STAMP(STAMP_START);
    HWND frames = Control(IDC_FRAMES);
    SetFocus(frames);
    // The caret after the start-up frame count.
    const WPARAM end = sizeof START_TEXT_FRAMES - 1;
    PostMessageA(frames, EM_SETSEL, end, end);
    PostMessageA(dialog, WMU_RECALC, 0, 0);
    STARTUP_STAMP(STAMP_START_DONE);
}
