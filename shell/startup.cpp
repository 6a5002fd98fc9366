// Preparing the dialog on WM_INITDIALOG, and the focus and first pass after it.
#include <stddef.h>

#include "core/start_state.h"
#include "shell/control_table.h"
#include "shell/shell.h"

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

// The semibold texts are as tall as the dialog's own 8-point font at every
// display scale: 11 pixels at 96 dpi, 16 at 144, 21 at 192.
static const int SEMIBOLD_POINTS = 8;

static int SemiboldHeight()
{
    HDC screen = GetDC(0);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(0, screen);
    return MulDiv(SEMIBOLD_POINTS, dpi, 72);
}

// Where start-up loads each list. A drop-down list gets its start-up entry
// selected; every other combo box gets the entry's text.
struct PresetLoad {
    const PresetList &list;
    ControlIndex first, second; // CI_COUNT: the list goes to the first only
    bool selected;
};

void FillLists(const PresetList &list, HWND first, HWND second)
{
    for (int i = 0; i < list.count; ++i) {
        const char *text = PresetEntry(list, i);
        SendMessageA(first, CB_ADDSTRING, 0, (LPARAM)text);
        if (second)
            SendMessageA(second, CB_ADDSTRING, 0, (LPARAM)text);
    }
}

static void ApplyStart(ControlIndex combo, bool selected)
{
    const char *entry = StartText(g_controls[combo].id);
    if (selected)
        SendMessageA(Control(combo), CB_SELECTSTRING, (WPARAM)-1, (LPARAM)entry);
    else
        SetWindowTextA(Control(combo), entry);
}

// Each list, followed at once by its start-up value: the first combo box's,
// then the second's. The table is built here, not as static data: the lists
// are references into the core, and the program runs no constructors.
static void LoadPresetLists()
{
    const PresetLoad loads[] = {
        {PRESETS_SIZE, CI_SIZE_PRESET, CI_COUNT, false},
        {PRESETS_MULTIPLIER, CI_SIZE_MUL, CI_COUNT, false},
        {PRESETS_DIVISOR, CI_SIZE_DIV, CI_COUNT, false},
        {PRESETS_FPS, CI_FPS, CI_COUNT, false},
        {PRESETS_TRACKS, CI_A_TRACKS, CI_B_TRACKS, false},
        {PRESETS_FORMAT, CI_A_FORMAT, CI_B_FORMAT, true},
        {PRESETS_RATE, CI_A_RATE, CI_B_RATE, false},
        {PRESETS_INTERLEAVE, CI_A_IL_FRAMES, CI_B_IL_FRAMES, false},
    };
    for (const PresetLoad &load : loads) {
        bool two = load.second != CI_COUNT;
        FillLists(load.list, Control(load.first), two ? Control(load.second) : 0);
        ApplyStart(load.first, load.selected);
        if (two)
            ApplyStart(load.second, load.selected);
    }
}

void OnInitDialog(HWND dialog)
{
    g_dialog = dialog;
    SetClassLongA(dialog, GCL_HICON, (LONG)LoadIconA(g_instance, MAKEINTRESOURCEA(IDI_MAIN)));

    g_sysMenu = GetSystemMenu(dialog, FALSE);
    InsertModeItem(SC_CLOSE, IDM_MODE_SEPARATOR, MFT_SEPARATOR, 0, 0);
    InsertModeItem(IDM_MODE_SEPARATOR, IDM_MODE_DIVX, MFT_STRING | MFT_RADIOCHECK, MFS_UNCHECKED,
                   MODE_LABELS[MODE_DIVX]);
    InsertModeItem(IDM_MODE_DIVX, IDM_MODE_XVID, MFT_STRING | MFT_RADIOCHECK, MFS_CHECKED,
                   MODE_LABELS[MODE_XVID]);
    DrawMenuBar(dialog);

    for (int i = CI_COUNT - 1; i >= 0; --i)
        g_controls[i].handle = GetDlgItem(dialog, g_controls[i].id);

    g_font = CreateFontA(-SemiboldHeight(), 0, 0, 0, FW_SEMIBOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, "Tahoma");
    for (int i = CI_LAST_SEMIBOLD; i >= CI_FIRST_SEMIBOLD; --i)
        SendMessageA(g_controls[i].handle, WM_SETFONT, (WPARAM)g_font, FALSE);

    LoadPresetLists();

    CheckRadioButton(dialog, IDC_BY_DURATION, IDC_BY_FRAMES, START_BY_FRAMES ? IDC_BY_FRAMES : IDC_BY_DURATION);
    CheckRadioButton(dialog, IDC_A_BY_RATE, IDC_A_BY_SIZE, START_BY_SIZE ? IDC_A_BY_SIZE : IDC_A_BY_RATE);
    CheckRadioButton(dialog, IDC_B_BY_RATE, IDC_B_BY_SIZE, START_BY_SIZE ? IDC_B_BY_SIZE : IDC_B_BY_RATE);

    SetWindowLongA(Control(CI_A_SIZE), GWL_WNDPROC, (LONG)AudioSizeEditProc);
    g_originalEditProc =
        (WNDPROC)SetWindowLongA(Control(CI_B_SIZE), GWL_WNDPROC, (LONG)AudioSizeEditProc);
    GuardOverfullEdits();

    PostMessageA(dialog, WMU_START, 0, 0);
}

void OnStart(HWND dialog)
{
    HWND frames = Control(CI_FRAMES);
    SetFocus(frames);
    PostMessageA(frames, EM_SETSEL, 6, 6); // after "135000"
    PostMessageA(dialog, WMU_RECALC, 0, 0);
}
