// The audio size edits: a middle click or Ctrl+double-click fills them with
// the size of a chosen file.
#include "shell/shell.h"

#include <commdlg.h>
#include <string.h>

#include "core/field_text.h"
#include "platform/file_size.h"
#include "platform/wine.h"
#include "shell/control_table.h"

WNDPROC g_originalEditProc;

static const wchar_t AUDIO_FILTERS[] =
    L"Wav file (*.wav)\0*.wav\0"
    L"MP3 file (*.mp3)\0*.mp3\0"
    L"AC3 file (*.ac3)\0*.ac3\0"
    L"Audio file (*.wav *.mp3 *.ac3)\0*.wav;*.mp3;*.ac3\0"
    L"Any file (*.*)\0*.*\0";

static const int PATH_CHARS = 512;

LRESULT CALLBACK AudioSizeEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MBUTTONDOWN:
        // Wine's edit pastes on a middle click, which here picks a file instead.
        if (RunningOnWine())
            return 0;
        break;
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

// The open-file dialog's library, and the many it loads, come at the first
// pick rather than with the program, whose start-up they would slow.
static BOOL OpenFileDialog(OPENFILENAMEW *dialog)
{
    typedef BOOL(WINAPI * OpenFunction)(OPENFILENAMEW *);
    static OpenFunction open;
    if (!open) {
        HMODULE library = LoadLibraryA("comdlg32.dll");
        if (library)
            open = (OpenFunction)(void (*)())GetProcAddress(library, "GetOpenFileNameW");
    }
    return open && open(dialog);
}

// Wide throughout, as the directory lookup is.
void PickAudioFile(HWND edit)
{
    wchar_t path[PATH_CHARS];
    path[0] = L'\0';
    OPENFILENAMEW dialog;
    memset(&dialog, 0, sizeof dialog);
    dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    dialog.hwndOwner = g_dialog;
    dialog.lpstrFilter = AUDIO_FILTERS;
    dialog.lpstrFile = path;
    dialog.nMaxFile = PATH_CHARS;
    dialog.lpstrTitle = L"Select audio file";
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_LONGNAMES;
    if (!OpenFileDialog(&dialog))
        return;
    ShowFileSize(edit, path);
}

void ShowFileSize(HWND edit, const wchar_t *path)
{
    unsigned long long bytes;
    unsigned long attributes;
    if (!DirectoryEntrySize(path, &bytes, &attributes))
        return;
    char text[FIELD_TEXT_SIZE];
    WriteFileSizeKb(bytes, text, FIELD_TEXT_SIZE);
    SetWindowTextA(edit, text);
}
