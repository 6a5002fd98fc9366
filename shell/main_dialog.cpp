// The dialog procedure: routing of user actions to passes, and the colour answers.
#include "core/routing.h"
#include "shell/control_table.h"
#include "shell/recalculation.h"
#include "shell/shell.h"
#include "shell/startup_trace.h"

// An array, since SwitchMode overwrites the label at its start in place; the title bar follows at
// the next pass, in OnRecalc.
char g_caption[] = "X V I D  Ondrel";

// Posted rather than called, so the pass runs once the current message is done. The trigger helps
// choose where the size comes from; 0 stands for no field.
static void PostRecalc(HWND trigger)
{
    PostMessageA(g_dialog, WMU_RECALC, (WPARAM)trigger, 0);
}

static void EnableByLength(int id, bool byDuration)
{
    EnableWindow(Control(id), LengthFieldEnabled(id, byDuration));
}

static void ApplyLengthChoice()
{
    bool byDuration = IsDlgButtonChecked(g_dialog, IDC_BY_DURATION) == BST_CHECKED;
    EnableByLength(IDC_HOURS, byDuration);
    EnableByLength(IDC_MINUTES, byDuration);
    EnableByLength(IDC_SECONDS, byDuration);
    EnableByLength(IDC_FRAMES, byDuration);
}

// g is 0 for group A and 1 for B. GroupFieldId maps a group A identifier to the same field of
// group g, so one body serves both.
static void ApplyAudioChoice(int g)
{
    bool bySize = IsDlgButtonChecked(g_dialog, GroupFieldId(g, IDC_A_BY_SIZE)) == BST_CHECKED;
    const int ids[] = {GroupFieldId(g, IDC_A_SIZE), GroupFieldId(g, IDC_A_RATE)};
    for (int id : ids)
        EnableWindow(Control(id), AudioFieldEnabled(id, bySize));
}

// The buttons: a choice applies its enable states, then runs a pass if the
// change needs one.
static void OnButton(HWND dialog, int id)
{
    switch (id) {
    case IDC_CLOSE_BUTTON:
        EndDialog(dialog, 0);
        return;
    case IDC_BY_DURATION:
    case IDC_BY_FRAMES:
        ApplyLengthChoice();
        break;
    case IDC_A_BY_RATE:
    case IDC_A_BY_SIZE:
        ApplyAudioChoice(0);
        break;
    case IDC_B_BY_RATE:
    case IDC_B_BY_SIZE:
        ApplyAudioChoice(1);
        break;
    }
    if (ChangeRecalculates(id))
        PostRecalc(0);
}

static void OnCommand(HWND dialog, WPARAM wParam, HWND sender)
{
    // Compares the whole wParam: a click has code 0 (BN_CLICKED) in the high word, which leaves
    // the bare identifier. Notifications with another code go on to the second switch.
    switch (wParam) {
    case IDC_CLOSE_BUTTON:
    case IDC_BY_DURATION:
    case IDC_BY_FRAMES:
    case IDC_A_BY_RATE:
    case IDC_A_BY_SIZE:
    case IDC_B_BY_RATE:
    case IDC_B_BY_SIZE:
    case IDC_FRAME_OVERHEAD:
        OnButton(dialog, (int)wParam);
        return;
    }
    switch (HIWORD(wParam)) {
    // Combo boxes send these for the user's changes, not for text or selections the program sets,
    // so they need no write guard.
    case CBN_SELCHANGE:
    case CBN_EDITCHANGE:
        PostRecalc(sender);
        return;
    case EN_CHANGE:
        // The pass's own writes: the two results under the guard, every other
        // edit it writes disabled and so never focused.
        if (sender == g_writeGuard || sender != GetFocus())
            return;
        PostRecalc(sender);
        return;
    }
}

static void OnRecalc(HWND dialog, HWND trigger)
{
    STARTUP_STAMP(STAMP_PASS);
    SetWindowTextA(dialog, g_caption);
    STARTUP_STAMP(STAMP_CAPTION);
    // Recalculate replaces g_sizeColour while it writes the results, so the old colour is kept for
    // the comparison.
    COLORREF sizeColour = g_sizeColour;
    Recalculate(trigger);
    STARTUP_STAMP(STAMP_PASS_DONE);
    // A typed size is not rewritten, so a new colour needs a redraw of its own.
    if (g_sizeColour != sizeColour)
        InvalidateRect(Control(IDC_SIZE_KB), 0, TRUE);
}

// Gives a brush for the bit rate alone; 0 leaves other controls their default colours. The system
// owns the brush, so it is not deleted.
static INT_PTR OnColourStatic(HDC dc, HWND control)
{
    if (control != Control(IDC_BITRATE))
        return 0;
    SetTextColor(dc, g_bitrateColour);
    SetBkMode(dc, TRANSPARENT);
    return (INT_PTR)GetSysColorBrush(COLOR_BTNFACE);
}

static INT_PTR OnColourEdit(HDC dc, HWND control)
{
    if (control != Control(IDC_SIZE_KB))
        return 0;
    SetTextColor(dc, g_sizeColour);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return (INT_PTR)GetSysColorBrush(COLOR_WINDOW);
}

static void OnSysCommand(WPARAM command)
{
    if (command == IDM_MODE_XVID)
        SwitchToXvid();
    else if (command == IDM_MODE_DIVX)
        SwitchToDivx();
}

// Except for the colour messages, 0 tells the dialog manager to go on with its default processing,
// which system commands such as move and close depend on.
INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SHOWWINDOW:
        STARTUP_STAMP(STAMP_SHOWN);
        return 0;
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        // Here 0 keeps the dialog manager from setting the focus; OnStart sets it on the WMU_START
        // that OnInitDialog posts.
        return 0;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return 0;
    case WM_COMMAND:
        OnCommand(dialog, wParam, (HWND)lParam);
        return 0;
    case WM_SYSCOMMAND:
        OnSysCommand(wParam);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION)
            ToggleMode();
        return 0;
    case WM_CTLCOLORSTATIC:
        return OnColourStatic((HDC)wParam, (HWND)lParam);
    case WM_CTLCOLOREDIT:
        return OnColourEdit((HDC)wParam, (HWND)lParam);
    case WMU_START:
        OnStart(dialog);
        return 0;
    case WMU_RECALC:
        OnRecalc(dialog, (HWND)wParam);
        return 0;
    }
    return 0;
}
