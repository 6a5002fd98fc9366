// The dialog procedure: routing of user actions to passes, and the colour answers.
#include "core/routing.h"
#include "shell/control_table.h"
#include "shell/recalculation.h"
#include "shell/shell.h"

char g_caption[] = "X V I D  Ondrel";

static void PostRecalc(HWND trigger)
{
    PostMessageA(g_dialog, WMU_RECALC, (WPARAM)trigger, 0);
}

static void EnableByLength(ControlIndex field, bool byDuration)
{
    EnableWindow(Control(field), LengthFieldEnabled(g_controls[field].id, byDuration));
}

static void ApplyLengthChoice()
{
    bool byDuration = IsDlgButtonChecked(g_dialog, IDC_BY_DURATION) == BST_CHECKED;
    EnableByLength(CI_HOURS, byDuration);
    EnableByLength(CI_MINUTES, byDuration);
    EnableByLength(CI_SECONDS, byDuration);
    EnableByLength(CI_FRAMES, byDuration);
}

static void ApplyAudioChoice(AudioGroup group)
{
    bool bySize = IsDlgButtonChecked(g_dialog, group[AG_BY_SIZE].id) == BST_CHECKED;
    EnableWindow(group[AG_SIZE].handle, AudioFieldEnabled(group[AG_SIZE].id, bySize));
    EnableWindow(group[AG_RATE].handle, AudioFieldEnabled(group[AG_RATE].id, bySize));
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
        ApplyAudioChoice(AudioGroupA());
        break;
    case IDC_B_BY_RATE:
    case IDC_B_BY_SIZE:
        ApplyAudioChoice(AudioGroupB());
        break;
    }
    if (ChangeRecalculates(id))
        PostRecalc(0);
}

static void OnCommand(HWND dialog, WPARAM wParam, HWND sender)
{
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
    SetWindowTextA(dialog, g_caption);
    COLORREF sizeColour = g_sizeColour;
    Recalculate(trigger);
    // A typed size is not rewritten, so a new colour needs a redraw of its own.
    if (g_sizeColour != sizeColour)
        InvalidateRect(Control(CI_SIZE_KB), 0, TRUE);
}

static INT_PTR OnColourStatic(HDC dc, HWND control)
{
    if (control != Control(CI_BITRATE))
        return 0;
    SetTextColor(dc, g_bitrateColour);
    SetBkMode(dc, TRANSPARENT);
    return (INT_PTR)GetSysColorBrush(COLOR_BTNFACE);
}

static INT_PTR OnColourEdit(HDC dc, HWND control)
{
    if (control != Control(CI_SIZE_KB))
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

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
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
