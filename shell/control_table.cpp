/*
 * Keeps the dialog's field handles in the field table's order, so a handle and its identifier lead
 * to each other through a shared index. FindControls must run before either lookup.
 */
#include "shell/control_table.h"

HWND g_dialog;
HWND g_fields[FIELD_COUNT];

const int SEMIBOLD_IDS[SEMIBOLD_COUNT] = {IDC_A_IL_GROUP, IDC_B_IL_GROUP, IDC_A_GROUP,
                                          IDC_B_GROUP,    IDC_VIDEO_GROUP, IDC_BITRATE,
                                          IDC_BITRATE_LABEL};

void FindControls(HWND dialog)
{
    for (int i = FIELD_COUNT - 1; i >= 0; --i)
        g_fields[i] = FIELD_TABLE[i].kind == FIELD_MODE ? 0 : GetDlgItem(dialog, FIELD_TABLE[i].id);
}

HWND Control(int id)
{
    int i = FieldIndex(id);
    return i < 0 ? 0 : g_fields[i];
}

int IdOfControl(HWND control)
{
    // The mode items hold 0, so a null handle would match one of them.
    if (!control)
        return 0;
    for (int i = 0; i < FIELD_COUNT; ++i)
        if (g_fields[i] == control)
            return FIELD_TABLE[i].id;
    return 0;
}
