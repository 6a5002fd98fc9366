// Start-up time of dialog programs: from launch until the dialog is visible
// ("visible") or shows a bit rate ("result"). The programs are launched in
// turn, so drift in the machine's load falls on all of them alike; prints the
// median of each, in the order given.
//   bench_launch <runs> <exe> visible|result [<exe> visible|result ...]
// Where the start-up time of the program goes, from its time-stamped build:
//   bench_launch steps <runs> <ondrel_traced.exe>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/startup_trace.h"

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

struct Launch {
    LONGLONG start, ready; // QueryPerformanceCounter values
};

// Launches the program once, waits until it is ready and then until it has
// ended; false when it could not be started or was not ready within 30 s.
bool LaunchOnce(const char *exe, bool result, Launch *launch)
{
    const DWORD DEADLINE_MS = 30000;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    launch->start = now.QuadPart;
    if (!CreateProcessA(exe, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    Search s = {process.dwProcessId, nullptr};
    DWORD started = GetTickCount();
    for (;;) {
        if (GetTickCount() - started > DEADLINE_MS) {
            std::fprintf(stderr, "%s was not ready within %lu ms\n", exe, DEADLINE_MS);
            TerminateProcess(process.hProcess, 1);
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
            return false;
        }
        EnumWindows(FindDialog, (LPARAM)&s);
        if (s.dialog && IsWindowVisible(s.dialog)) {
            char text[64] = {};
            DWORD_PTR length = 0;
            // A program that stops answering fails the deadline instead of
            // holding this one.
            if (!result || (SendMessageTimeoutA(GetDlgItem(s.dialog, 1009), WM_GETTEXT,
                                                sizeof text, (LPARAM)text, SMTO_NORMAL,
                                                DEADLINE_MS, &length) &&
                            length > 0))
                break;
        }
        Sleep(0);
    }
    QueryPerformanceCounter(&now);
    launch->ready = now.QuadPart;
    PostMessageA(s.dialog, WM_CLOSE, 0, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return true;
}

double Milliseconds(LONGLONG ticks)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(ticks) * 1000 / double(frequency.QuadPart);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int Launches(int runs, int programs, char **args)
{
    std::vector<std::vector<double>> times(programs);
    for (int i = 0; i < runs; ++i) {
        for (int p = 0; p < programs; ++p) {
            Launch launch;
            if (!LaunchOnce(args[2 * p], std::strcmp(args[2 * p + 1], "result") == 0, &launch))
                return 1;
            times[p].push_back(Milliseconds(launch.ready - launch.start));
        }
    }
    for (auto &t : times)
        std::printf("%.1f\n", Median(t));
    return 0;
}

const char *const STEP_NAMES[STAMP_COUNT] = {
    "launch (CreateProcess)",
    "entry point reached",
    "dialog and controls created (WM_INITDIALOG)",
    "2. class icon",
    "3-5. system menu items, DrawMenuBar",
    "6. control table",
    "7. semibold font height",
    "7. CreateFontA",
    "7. WM_SETFONT to seven controls",
    "8. preset lists and start-up values",
    "9. radio choices",
    "10. size edits subclassed",
    "guard of overfull fields (Wine)",
    "11-12. WMU_START posted, WM_INITDIALOG returns",
    "WM_SHOWWINDOW",
    "WMU_START handled from",
    "WMU_START: focus, caret, pass posted",
    "WMU_RECALC handled from",
    "pass: caption written",
    "pass: fields read and written",
    "bit rate read by this benchmark",
};

// Each step's median time since launch, in the order reached, and the median
// time from the step before it.
int Steps(int runs, const char *exe)
{
    HANDLE memory = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                       STAMP_COUNT * sizeof(LONGLONG), STARTUP_STAMPS_NAME);
    LONGLONG *stamps = memory ? (LONGLONG *)MapViewOfFile(memory, FILE_MAP_WRITE, 0, 0, 0) : nullptr;
    if (!stamps)
        return 1;
    std::vector<std::vector<LONGLONG>> all;
    for (int i = 0; i < runs; ++i) {
        std::memset(stamps, 0, STAMP_COUNT * sizeof(LONGLONG));
        Launch launch;
        if (!LaunchOnce(exe, true, &launch))
            return 1;
        stamps[STAMP_LAUNCH] = launch.start;
        stamps[STAMP_RESULT_SEEN] = launch.ready;
        all.emplace_back(stamps, stamps + STAMP_COUNT);
    }
    struct Row {
        int step;
        double since;
    };
    std::vector<Row> rows;
    for (int s = 0; s < STAMP_COUNT; ++s) {
        std::vector<double> since;
        for (auto &run : all)
            if (run[s])
                since.push_back(Milliseconds(run[s] - run[STAMP_LAUNCH]));
        if (!since.empty())
            rows.push_back({s, Median(since)});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row &a, const Row &b) { return a.since < b.since; });
    std::printf("   %-48s %10s %10s\n", "", "since", "since the");
    std::printf("   %-48s %10s %10s\n", ("step, median of " + std::to_string(runs) + " launches").c_str(),
                "launch ms", "row above");
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<double> step;
        if (r > 0)
            for (auto &run : all)
                if (run[rows[r].step] && run[rows[r - 1].step])
                    step.push_back(Milliseconds(run[rows[r].step] - run[rows[r - 1].step]));
        std::printf("   %-48s %10.2f %10.2f\n", STEP_NAMES[rows[r].step], rows[r].since,
                    Median(step));
    }
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "steps") == 0)
        return Steps(std::atoi(argv[2]), argv[3]);
    if (argc < 4 || argc % 2)
        return 64;
    return Launches(std::atoi(argv[1]), (argc - 2) / 2, argv + 2);
}
