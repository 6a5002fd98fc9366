#include "shell/control_table.h"

HWND g_dialog;

ControlEntry g_controls[CI_COUNT] = {
    {0, IDC_SIZE_PRESET}, {0, IDC_SIZE_MUL}, {0, IDC_SIZE_DIV}, {0, IDC_SIZE_KB},
    {0, IDC_BITRATE_LABEL}, {0, IDC_BITRATE},
    {0, IDC_VIDEO_GROUP}, {0, IDC_B_GROUP}, {0, IDC_A_GROUP}, {0, IDC_B_IL_GROUP}, {0, IDC_A_IL_GROUP},
    {0, IDC_FPS}, {0, IDC_HOURS}, {0, IDC_MINUTES}, {0, IDC_SECONDS}, {0, IDC_FRAMES},
    {0, IDC_A_TRACKS}, {0, IDC_A_FORMAT}, {0, IDC_A_RATE}, {0, IDC_A_SIZE}, {0, IDC_A_BY_SIZE},
    {0, IDC_A_IL_FRAMES}, {0, IDC_A_IL_DELAY},
    {0, IDC_B_TRACKS}, {0, IDC_B_FORMAT}, {0, IDC_B_RATE}, {0, IDC_B_SIZE}, {0, IDC_B_BY_SIZE},
    {0, IDC_B_IL_FRAMES}, {0, IDC_B_IL_DELAY},
    {0, IDC_FRAME_OVERHEAD},
};

HWND ControlById(int id)
{
    for (const ControlEntry &entry : g_controls)
        if (entry.id == id)
            return entry.handle;
    return 0;
}

int IdOfControl(HWND control)
{
    if (!control)
        return 0;
    for (const ControlEntry &entry : g_controls)
        if (entry.handle == control)
            return entry.id;
    return 0;
}
