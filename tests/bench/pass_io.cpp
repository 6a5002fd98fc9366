#include "pass_io.h"

namespace {
void Read(HWND field, char *buffer) { GetWindowTextA(field, buffer, 64); }

void ReadGroup(AudioGroup group, char *buffer)
{
    SendMessageA(group[AG_FORMAT].handle, CB_GETCURSEL, 0, 0);
    Read(group[AG_IL_FRAMES].handle, buffer);
    Read(group[AG_TRACKS].handle, buffer);
    IsDlgButtonChecked(g_dialog, group[AG_BY_SIZE].id);
    Read(group[AG_RATE].handle, buffer);
}

void WriteGroup(AudioGroup group)
{
    EnableWindow(group[AG_IL_FRAMES].handle, TRUE);
    SetWindowTextA(group[AG_IL_DELAY].handle, "40 ms");
    SetWindowTextA(group[AG_SIZE].handle, "126562.500");
}

void WriteGuarded(ControlIndex field, const char *text, HWND *guard)
{
    *guard = Control(field);
    SetWindowTextA(Control(field), text);
    *guard = 0;
}
} // namespace

void PassFieldIo(const char *caption, HWND *writeGuard)
{
    char buffer[64];
    SetWindowTextA(g_dialog, caption);
    Read(Control(CI_SIZE_PRESET), buffer);
    Read(Control(CI_SIZE_MUL), buffer);
    Read(Control(CI_SIZE_DIV), buffer);
    Read(Control(CI_FPS), buffer);
    IsDlgButtonChecked(g_dialog, IDC_BY_FRAMES);
    Read(Control(CI_FRAMES), buffer);
    ReadGroup(AudioGroupA(), buffer);
    ReadGroup(AudioGroupB(), buffer);
    SendMessageA(Control(CI_FRAME_OVERHEAD), BM_GETCHECK, 0, 0);
    SetWindowTextA(Control(CI_HOURS), "1");
    SetWindowTextA(Control(CI_MINUTES), "30");
    SetWindowTextA(Control(CI_SECONDS), "0.000");
    WriteGroup(AudioGroupA());
    WriteGroup(AudioGroupB());
    WriteGuarded(CI_BITRATE, "2124.188", writeGuard);
    WriteGuarded(CI_SIZE_KB, "1529947.900", writeGuard);
}
