// The XviD and DivX modes: the caption label and the per-frame overhead.
#include <string.h>

#include "core/routing.h"
#include "shell/control_table.h"
#include "shell/shell.h"

static void SwitchMode(CodecMode mode)
{
    memcpy(g_caption, MODE_LABELS[mode], MODE_LABEL_LENGTH);
    CheckMenuItem(g_sysMenu, IDM_MODE_XVID, MF_BYCOMMAND | (mode == MODE_XVID ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(g_sysMenu, IDM_MODE_DIVX, MF_BYCOMMAND | (mode == MODE_DIVX ? MF_CHECKED : MF_UNCHECKED));
    // Posted before the pass, so the pass sees the new check state.
    WPARAM check = ModeCountsFrameOverhead(mode) ? BST_CHECKED : BST_UNCHECKED;
    PostMessageA(Control(IDC_FRAME_OVERHEAD), BM_SETCHECK, check, 0);
    PostMessageA(g_dialog, WMU_RECALC, 0, 0);
}

void SwitchToXvid() { SwitchMode(MODE_XVID); }

void SwitchToDivx() { SwitchMode(MODE_DIVX); }

void ToggleMode()
{
    if (GetMenuState(g_sysMenu, IDM_MODE_XVID, MF_BYCOMMAND) & MF_CHECKED)
        SwitchToDivx();
    else
        SwitchToXvid();
}
