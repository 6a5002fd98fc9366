// The entry point: run the dialog, then end the process.
#include "core/control_ids.h"
#include "shell/shell.h"

extern "C" void WINAPI WinMainEntry()
{
    g_instance = GetModuleHandleA(0);
    if (DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_MAIN), 0, MainDialogProc, 0) == -1) {
        MessageBoxA(0, "Ondrel could not open its window.", "Ondrel", MB_OK | MB_ICONERROR);
        ExitProcess(1);
    }
    ExitProcess(0);
}
