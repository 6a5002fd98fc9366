#include "pass_io.h"

namespace {
void Read(ControlIndex control, char *buffer) { GetWindowTextA(Control(control), buffer, 64); }

void Write(ControlIndex control, const char *text, HWND *guard)
{
    if (guard)
        *guard = Control(control);
    SetWindowTextA(Control(control), text);
    if (guard)
        *guard = 0;
}

void GroupIo(AudioGroup group, char *buffer)
{
    SendMessageA(group[AG_FORMAT].handle, CB_GETCURSEL, 0, 0);
    EnableWindow(group[AG_IL_FRAMES].handle, TRUE);
    GetWindowTextA(group[AG_IL_FRAMES].handle, buffer, 64);
    SetWindowTextA(group[AG_IL_DELAY].handle, "40 ms");
    GetWindowTextA(group[AG_TRACKS].handle, buffer, 64);
    IsDlgButtonChecked(g_dialog, group[AG_BY_SIZE].id);
    GetWindowTextA(group[AG_RATE].handle, buffer, 64);
    SetWindowTextA(group[AG_SIZE].handle, "126562.500");
}
} // namespace

void PassFieldIo(const char *caption, HWND *writeGuard)
{
    char buffer[64];
    SetWindowTextA(g_dialog, caption);
    Read(CI_SIZE_PRESET, buffer);
    Read(CI_SIZE_MUL, buffer);
    Read(CI_SIZE_DIV, buffer);
    Read(CI_FPS, buffer);
    IsDlgButtonChecked(g_dialog, IDC_BY_FRAMES);
    Read(CI_FRAMES, buffer);
    Write(CI_HOURS, "1", nullptr);
    Write(CI_MINUTES, "30", nullptr);
    Write(CI_SECONDS, "0.000", nullptr);
    GroupIo(AudioGroupA(), buffer);
    GroupIo(AudioGroupB(), buffer);
    SendMessageA(Control(CI_FRAME_OVERHEAD), BM_GETCHECK, 0, 0);
    Write(CI_BITRATE, "2124.188", writeGuard);
    Write(CI_SIZE_KB, "1529947.900", writeGuard);
}
