// Start-up time of a dialog program: from launch until its dialog is visible
// ("visible") or shows a bit rate ("result"). Prints the median of the runs.
//   bench_launch <exe> visible|result <runs>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
struct Search {
    DWORD process;
    HWND dialog;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM data)
{
    Search *s = (Search *)data;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == s->process && GetDlgItem(window, 1009)) {
        s->dialog = window;
        return FALSE;
    }
    return TRUE;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        return 64;
    bool result = std::strcmp(argv[2], "result") == 0;
    int runs = std::atoi(argv[3]);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        LARGE_INTEGER start, now;
        QueryPerformanceCounter(&start);
        if (!CreateProcessA(argv[1], nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process))
            return 1;
        Search s = {process.dwProcessId, nullptr};
        for (;;) {
            EnumWindows(FindDialog, (LPARAM)&s);
            if (s.dialog && IsWindowVisible(s.dialog)) {
                char text[64] = {};
                if (!result || SendMessageA(GetDlgItem(s.dialog, 1009), WM_GETTEXT, sizeof text,
                                            (LPARAM)text) > 0)
                    break;
            }
            Sleep(0);
        }
        QueryPerformanceCounter(&now);
        times.push_back(double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart));
        PostMessageA(s.dialog, WM_CLOSE, 0, 0);
        WaitForSingleObject(process.hProcess, 10000);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    std::sort(times.begin(), times.end());
    std::printf("%.1f\n", times[times.size() / 2] * 1000);
    return 0;
}
