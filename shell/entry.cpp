// The entry point: run the dialog, then end the process.
#include "calc/control_ids.h"
#include "shell/shell.h"


extern "C" void WINAPI WinMainEntry()
{
    g_instance = GetModuleHandleA(0);
    DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_MAIN), 0, MainDialogProc, 0);
    ExitProcess(0);
}

// Without the C runtime's start-up code there is no exit-time table; the
// number formatter registers only lock clean-up, which the end of the process
// makes unnecessary.
extern "C" int atexit(void (*)(void))
{
    return 0;
}
