// The XviD and DivX modes: the caption label and the per-frame overhead.
#include <string.h>

#include "calc/control_table.h"
#include "shell/shell.h"

const char MODE_LABEL_XVID[] = "X V I D ";
const char MODE_LABEL_DIVX[] = "D I V X ";

static void SwitchMode(const char *label, UINT xvid, UINT divx, WPARAM frameOverhead)
{
    memcpy(g_caption, label, MODE_LABEL_LENGTH);
    CheckMenuItem(g_sysMenu, IDM_MODE_XVID, MF_BYCOMMAND | xvid);
    CheckMenuItem(g_sysMenu, IDM_MODE_DIVX, MF_BYCOMMAND | divx);
    // Posted before the pass, so the pass sees the new check state.
    PostMessageA(Control(CI_FRAME_OVERHEAD), BM_SETCHECK, frameOverhead, 0);
    PostMessageA(g_dialog, WMU_RECALC, 0, 0);
}

void SwitchToXvid() { SwitchMode(MODE_LABEL_XVID, MF_CHECKED, MF_UNCHECKED, BST_UNCHECKED); }

void SwitchToDivx() { SwitchMode(MODE_LABEL_DIVX, MF_UNCHECKED, MF_CHECKED, BST_CHECKED); }

void ToggleMode()
{
    if (GetMenuState(g_sysMenu, IDM_MODE_XVID, MF_BYCOMMAND) & MF_CHECKED)
        SwitchToDivx();
    else
        SwitchToXvid();
}
