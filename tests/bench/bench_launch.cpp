// Start-up time of dialog programs: from launch until the dialog is visible
// ("visible") or shows a bit rate ("result"). The programs are launched in
// turn, so drift in the machine's load falls on all of them alike; prints the
// median of each, in the order given.
//   bench_launch <runs> <exe> visible|result [<exe> visible|result ...]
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

// Launches the program once and returns the seconds until it is ready, or a
// negative value when it could not be started.
double TimeLaunch(const char *exe, bool result)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(exe, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return -1;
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
    PostMessageA(s.dialog, WM_CLOSE, 0, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 4 || argc % 2)
        return 64;
    int runs = std::atoi(argv[1]);
    int programs = (argc - 2) / 2;
    std::vector<std::vector<double>> times(programs);
    for (int i = 0; i < runs; ++i) {
        for (int p = 0; p < programs; ++p) {
            double t = TimeLaunch(argv[2 + 2 * p], std::strcmp(argv[3 + 2 * p], "result") == 0);
            if (t < 0)
                return 1;
            times[p].push_back(t);
        }
    }
    for (auto &t : times) {
        std::sort(t.begin(), t.end());
        std::printf("%.1f\n", t[t.size() / 2] * 1000);
    }
    return 0;
}
