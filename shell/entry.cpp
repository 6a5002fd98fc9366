// The entry point: run the dialog, then end the process.
#include "calc/control_ids.h"
#include "shell/shell.h"
#include "shell/startup_trace.h"

extern "C" void WINAPI WinMainEntry()
{
    STARTUP_STAMP(STAMP_ENTRY);
    g_instance = GetModuleHandleA(0);
    DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_MAIN), 0, MainDialogProc, 0);
    ExitProcess(0);
}
