// The floor for start-up: the same dialog template with no code behind it.
#include <windows.h>

#include "core/control_ids.h"

static INT_PTR CALLBACK BareProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        EndDialog(dialog, 0);
    return message == WM_INITDIALOG;
}

extern "C" void WINAPI BareEntry()
{
    DialogBoxParamA(GetModuleHandleA(0), MAKEINTRESOURCEA(IDD_MAIN), 0, BareProc, 0);
    ExitProcess(0);
}
