/*
 * Sends the window calls of a pass in a fixed order: it reads texts and button states into one
 * 64-byte buffer and drops them, then writes constant texts. PassFieldIo drives the helpers, which
 * reach the fields through Control and g_dialog, so both must be set up before the call.
 */
#include "pass_io.h"

namespace {
void Read(HWND field, char *buffer) { GetWindowTextA(field, buffer, 64); }

HWND Group(int g, int aId) { return Control(GroupFieldId(g, aId)); }

void ReadGroup(int g, char *buffer)
{
    SendMessageA(Group(g, IDC_A_FORMAT), CB_GETCURSEL, 0, 0);
    Read(Group(g, IDC_A_IL_FRAMES), buffer);
    Read(Group(g, IDC_A_TRACKS), buffer);
    IsDlgButtonChecked(g_dialog, GroupFieldId(g, IDC_A_BY_SIZE));
    Read(Group(g, IDC_A_RATE), buffer);
}

void WriteGroup(int g)
{
    EnableWindow(Group(g, IDC_A_IL_FRAMES), TRUE);
    SetWindowTextA(Group(g, IDC_A_IL_DELAY), "40 ms");
    SetWindowTextA(Group(g, IDC_A_SIZE), "126562.500");
}

void WriteGuarded(int id, const char *text, HWND *guard)
{
    *guard = Control(id);
    // SetWindowTextA returns after the control has handled the new text, so *guard holds that
    // control's handle for the whole write and is 0 again after it.
    SetWindowTextA(Control(id), text);
    *guard = 0;
}
} // namespace

void PassFieldIo(const char *caption, HWND *writeGuard)
{
    char buffer[64];
    SetWindowTextA(g_dialog, caption);
    Read(Control(IDC_SIZE_PRESET), buffer);
    Read(Control(IDC_SIZE_MUL), buffer);
    Read(Control(IDC_SIZE_DIV), buffer);
    Read(Control(IDC_FPS), buffer);
    IsDlgButtonChecked(g_dialog, IDC_BY_FRAMES);
    Read(Control(IDC_FRAMES), buffer);
    ReadGroup(0, buffer);
    ReadGroup(1, buffer);
    SendMessageA(Control(IDC_FRAME_OVERHEAD), BM_GETCHECK, 0, 0);
    SetWindowTextA(Control(IDC_HOURS), "1");
    SetWindowTextA(Control(IDC_MINUTES), "30");
    SetWindowTextA(Control(IDC_SECONDS), "0.000");
    WriteGroup(0);
    WriteGroup(1);
    WriteGuarded(IDC_BITRATE, "2124.188", writeGuard);
    WriteGuarded(IDC_SIZE_KB, "1529947.900", writeGuard);
}
