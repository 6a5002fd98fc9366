// The audio size edits: a middle click or Ctrl+double-click fills them with
// the size of a chosen file.
#include "shell/shell.h"

#include <commdlg.h>
#include <string.h>

#include "calc/control_table.h"
#include "calc/field_conversions.h"

WNDPROC g_originalEditProc;

static const char AUDIO_FILTERS[] =
    "Wav file (*.wav)\0*.wav\0"
    "MP3 file (*.mp3)\0*.mp3\0"
    "AC3 file (*.ac3)\0*.ac3\0"
    "Audio file (*.wav *.mp3 *.ac3)\0*.wav;*.mp3;*.ac3\0"
    "Any file (*.*)\0*.*\0";

static const int PATH_CHARS = 512;

LRESULT CALLBACK AudioSizeEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MBUTTONUP:
        SetFocus(edit);
        PostMessageA(edit, WMU_PICKFILE, 0, 0);
        break;
    case WM_LBUTTONDBLCLK:
        if (GetKeyState(VK_CONTROL) < 0) {
            SetFocus(edit);
            PostMessageA(edit, WMU_PICKFILE, 0, 0);
        }
        break;
    case WMU_PICKFILE:
        PickAudioFile(edit);
        break;
    }
    return CallWindowProcA(g_originalEditProc, edit, message, wParam, lParam);
}

void PickAudioFile(HWND edit)
{
    char path[PATH_CHARS];
    path[0] = '\0';
    OPENFILENAMEA dialog;
    memset(&dialog, 0, sizeof dialog);
    dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    dialog.hwndOwner = g_dialog;
    dialog.lpstrFilter = AUDIO_FILTERS;
    dialog.lpstrFile = path;
    dialog.nMaxFile = PATH_CHARS;
    dialog.lpstrTitle = "Select audio file";
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_LONGNAMES;
    if (!GetOpenFileNameA(&dialog))
        return;
    ShowFileSize(edit, path);
}

// Only the directory entry is consulted; the file is never opened.
void ShowFileSize(HWND edit, const char *path)
{
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(path, &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    FindClose(search);
    unsigned long long bytes = (unsigned long long)entry.nFileSizeHigh << 32 | entry.nFileSizeLow;
    WriteNumber((double)bytes / 1024, 3, edit);
}
