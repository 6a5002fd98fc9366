// The audio size edits: the file size pick and the subclass that opens it.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_sizes.h"
#include "live_dialog.h"
#include "template_dialog.h"

namespace {
std::wstring Wide(const char *utf8)
{
    wchar_t wide[MAX_PATH] = {};
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, MAX_PATH);
    return wide;
}

std::wstring TempPath(const wchar_t *name)
{
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + name;
}

// A file of the given size; beyond what is written it is sparse.
std::wstring MakeFile(const wchar_t *name, long long size)
{
    std::wstring path = TempPath(name);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = size;
    SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
    return path;
}

// Watches for the open-file dialog, reads what it shows, and cancels it.
struct OpenDialogWatch {
    static inline HHOOK hook;
    static inline int opened;
    static inline HWND owner;
    static inline std::string fileName;
    static inline std::vector<std::string> filters;
    static inline bool readOnlyShown;
    // The path typed into the name field and confirmed; none cancels the dialog.
    static inline std::wstring answer;
    static inline std::string refused;

    static inline HWND dialog;
    static inline UINT_PTR timer, deadline;

    // Bounds the open dialog's own message loop: the answer did not end it.
    static void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
    {
        KillTimer(nullptr, deadline);
        ADD_FAILURE() << "the open dialog was still open after " << DEADLINE_MS << " ms";
        EndDialog(dialog, IDCANCEL);
    }
    static const UINT DEADLINE_MS = 10000;

    // Runs from the open dialog's own message loop, once it is fully set up.
    static void CALLBACK Examine(HWND, UINT, UINT_PTR, DWORD)
    {
        KillTimer(nullptr, timer);
        owner = GetWindow(dialog, GW_OWNER);
        HWND types = GetDlgItem(dialog, 0x470); // file type list
        filters.clear();
        for (int i = 0; i < SendMessageA(types, CB_GETCOUNT, 0, 0); ++i) {
            char text[64] = {};
            SendMessageA(types, CB_GETLBTEXT, i, (LPARAM)text);
            filters.push_back(text);
        }
        HWND name = GetDlgItem(dialog, 0x47C); // file name field
        fileName = WindowText(name ? name : GetDlgItem(dialog, 0x480));
        readOnlyShown = IsWindowVisible(GetDlgItem(dialog, 0x410)) != 0;
        if (answer.empty()) {
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        SetWindowTextW(name ? name : GetDlgItem(dialog, 0x480), answer.c_str());
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }

    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        HWND window = (HWND)wParam;
        if (code == HCBT_ACTIVATE && WindowText(window) == "Select audio file") {
            ++opened;
            dialog = window;
            timer = SetTimer(nullptr, 0, 1, Examine);
            deadline = SetTimer(nullptr, 0, DEADLINE_MS, GiveUp);
        } else if (code == HCBT_DESTROYWND && window == dialog) {
            KillTimer(nullptr, deadline);
        } else if (code == HCBT_ACTIVATE && dialog && GetWindow(window, GW_OWNER) == dialog) {
            // The dialog refused the name with a message box: record it, and
            // end both rather than wait for a user.
            refused = WindowText(FindWindowExA(window, nullptr, "Static", nullptr)) + "|" +
                      WindowText(GetDlgItem(window, 0xFFFF));
            PostMessageA(window, WM_COMMAND, IDOK, 0);
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
        return CallNextHookEx(hook, code, wParam, lParam);
    }
    explicit OpenDialogWatch(std::wstring typed = L"")
    {
        opened = 0;
        dialog = nullptr;
        answer = typed;
        refused.clear();
        hook = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    }
    ~OpenDialogWatch() { UnhookWindowsHookEx(hook); }
};

LiveDialog *PickedDialog(LiveDialog &d, int radio)
{
    SendMessageA(d.item(radio), BM_CLICK, 0, 0);
    d.pump();
    return &d;
}
} // namespace

TEST(FileSize, IsWrittenInKBFromTheDirectoryEntry)
{
    LiveDialog d;
    HWND edit = d.item(IDC_A_SIZE);
    for (const auto &f : FILE_SIZES) {
        std::wstring path = MakeFile(Wide(f.name).c_str(), (long long)f.bytes);
        ShowFileSize(edit, path.c_str());
        EXPECT_EQ(d.text(IDC_A_SIZE), f.kb) << f.name;
        DeleteFileW(path.c_str());
    }
}

TEST(FileSize, VanishedFileChangesNothingAndPostsNothing)
{
    LiveDialog d;
    PickedDialog(d, IDC_A_BY_SIZE);
    d.focus(IDC_A_SIZE);
    std::wstring path = MakeFile(L"ondrel-gone.wav", 4096);
    DeleteFileW(path.c_str());
    d.passes = 0;
    ShowFileSize(d.item(IDC_A_SIZE), path.c_str());
    d.pump();
    EXPECT_EQ(d.text(IDC_A_SIZE), "126562.500");
    EXPECT_EQ(d.passes, 0);
}

TEST(FileSize, PickedSizeRecalculatesFromTheFocusedEdit)
{
    LiveDialog d;
    PickedDialog(d, IDC_A_BY_SIZE);
    d.focus(IDC_A_SIZE);
    std::wstring path = MakeFile(L"ondrel-1m.wav", 1048576);
    d.passes = 0;
    ShowFileSize(d.item(IDC_A_SIZE), path.c_str());
    d.pump();
    DeleteFileW(path.c_str());
    EXPECT_EQ(d.passes, 1);
    EXPECT_EQ(d.text(IDC_A_SIZE), "1024.000");
    EXPECT_EQ(d.text(IDC_A_RATE), "1.553");
}

TEST(FilePick, MiddleClickAndCtrlDoubleClickOpenTheDialog)
{
    LiveDialog d;
    PickedDialog(d, IDC_A_BY_SIZE);
    HWND edit = d.item(IDC_A_SIZE);
    OpenDialogWatch watch;
    d.passes = 0;
    PostMessageA(edit, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(5, 5));
    PostMessageA(edit, WM_MBUTTONUP, 0, MAKELPARAM(5, 5));
    d.pump();
    EXPECT_EQ(OpenDialogWatch::opened, 1);
    EXPECT_EQ(OpenDialogWatch::owner, d.dialog);
    const std::vector<std::string> filters = {"Wav file (*.wav)", "MP3 file (*.mp3)",
                                              "AC3 file (*.ac3)", "Audio file (*.wav *.mp3 *.ac3)",
                                              "Any file (*.*)"};
    EXPECT_EQ(OpenDialogWatch::filters, filters);
    EXPECT_EQ(OpenDialogWatch::fileName, "");
    EXPECT_TRUE(OpenDialogWatch::readOnlyShown);
    EXPECT_EQ(GetFocus(), edit);
    // Cancelled: nothing changes and no pass runs.
    EXPECT_EQ(d.text(IDC_A_SIZE), "126562.500");
    EXPECT_EQ(d.passes, 0);

    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    PostMessageA(edit, WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL, MAKELPARAM(5, 5));
    d.pump();
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(OpenDialogWatch::opened, 2);
}

// Cyrillic and Japanese in one name: in an ANSI path both would become "?",
// which the directory lookup reads as a wildcard matching the decoy.
TEST(FilePick, PicksAFileNamedOutsideTheCodePage)
{
    ASSERT_EQ(GetACP(), 1252u) << "the test pins the locale (LC_ALL) to a Western code page";
    EXPECT_EQ(OPENFILENAME_SIZE_VERSION_400W, 76u); // the record as before Windows 2000
    std::wstring picked = MakeFile(L"\u0437\u0432\u0443\u043a-\u97f3\u58f0.wav", 1000);
    std::wstring decoy = MakeFile(L"abcd-ef.wav", 5000);
    LiveDialog d;
    PickedDialog(d, IDC_A_BY_SIZE);
    OpenDialogWatch watch(picked);
    d.passes = 0;
    PostMessageA(d.item(IDC_A_SIZE), WM_MBUTTONUP, 0, MAKELPARAM(5, 5));
    d.pump();
    EXPECT_EQ(OpenDialogWatch::opened, 1);
    EXPECT_EQ(OpenDialogWatch::refused, "");
    EXPECT_EQ(d.text(IDC_A_SIZE), "0.977"); // 1000 bytes, not the decoy's 5000
    EXPECT_EQ(d.passes, 1);
    DeleteFileW(picked.c_str());
    DeleteFileW(decoy.c_str());
}

namespace {
void MiddleClickAt(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    INPUT clicks[2] = {};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_MIDDLEDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_MIDDLEUP;
    SendInput(2, clicks, sizeof(INPUT));
}

// Real input arrives through the system's queue; wait until it has been
// handled. The deadline only bounds a wait for input that never comes.
void PumpInput(LiveDialog &d)
{
    const DWORD DEADLINE_MS = 10000, start = GetTickCount();
    while (GetQueueStatus(QS_ALLINPUT) == 0) {
        if (GetTickCount() - start >= DEADLINE_MS) {
            ADD_FAILURE() << "the input sent did not arrive in " << DEADLINE_MS << " ms";
            return;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DEADLINE_MS, QS_ALLINPUT);
    }
    d.pump();
}
} // namespace

TEST(FilePick, RealMiddleClickWorksOnlyWhileTheSizeIsChosen)
{
    LiveDialog d;
    OpenDialogWatch watch;
    HWND edit = d.item(IDC_A_SIZE);
    MiddleClickAt(edit); // disabled: the group is described by its rate
    PumpInput(d);
    EXPECT_EQ(OpenDialogWatch::opened, 0);

    PickedDialog(d, IDC_A_BY_SIZE);
    MiddleClickAt(edit);
    PumpInput(d);
    EXPECT_EQ(OpenDialogWatch::opened, 1);
}

TEST(FilePick, DoubleClickWithoutCtrlOnlySelects)
{
    LiveDialog d;
    PickedDialog(d, IDC_A_BY_SIZE);
    HWND edit = d.item(IDC_A_SIZE);
    OpenDialogWatch watch;
    d.focus(IDC_A_SIZE);
    PostMessageA(edit, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    d.pump();
    EXPECT_EQ(OpenDialogWatch::opened, 0);
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    EXPECT_LT(start, end); // a word is selected
}
