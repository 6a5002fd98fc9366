// Benchmarks on the real dialog, each next to its floor on this platform:
//   bench_dialog pass     one full pass, and the same field reads and writes alone
//   bench_dialog typing <flags>   real keystrokes into the frame count (sent
//                         by xdotool), and how long after them the last pass ran
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "shell/recalculation.h"
#include "live_dialog.h"

namespace {
double Now()
{
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(frequency.QuadPart);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Read(HWND control, char *buffer) { GetWindowTextA(control, buffer, 64); }

void Write(HWND control, const char *text, bool guarded)
{
    if (guarded)
        g_writeGuard = control;
    SetWindowTextA(control, text);
    g_writeGuard = 0;
}

void GroupIo(LiveDialog &d, int format, int interleave, int delay, int tracks, int bySize,
             int rate, int size, char *buffer)
{
    SendMessageA(d.item(format), CB_GETCURSEL, 0, 0);
    EnableWindow(d.item(interleave), TRUE);
    Read(d.item(interleave), buffer);
    Write(d.item(delay), "40 ms", false);
    Read(d.item(tracks), buffer);
    IsDlgButtonChecked(d.dialog, bySize);
    Read(d.item(rate), buffer);
    Write(d.item(size), "126562.500", false);
}

// The calls of one pass at the start-up values, in the pass's order, with the
// texts it writes, and no arithmetic.
void FieldIoAlone(LiveDialog &d)
{
    char buffer[64];
    SetWindowTextA(d.dialog, g_caption);
    for (int id : {IDC_SIZE_PRESET, IDC_SIZE_MUL, IDC_SIZE_DIV, IDC_FPS})
        Read(d.item(id), buffer);
    IsDlgButtonChecked(d.dialog, IDC_BY_FRAMES);
    Read(d.item(IDC_FRAMES), buffer);
    Write(d.item(IDC_HOURS), "1", false);
    Write(d.item(IDC_MINUTES), "30", false);
    Write(d.item(IDC_SECONDS), "0.000", false);
    GroupIo(d, IDC_A_FORMAT, IDC_A_IL_FRAMES, IDC_A_IL_DELAY, IDC_A_TRACKS, IDC_A_BY_SIZE,
            IDC_A_RATE, IDC_A_SIZE, buffer);
    GroupIo(d, IDC_B_FORMAT, IDC_B_IL_FRAMES, IDC_B_IL_DELAY, IDC_B_TRACKS, IDC_B_BY_SIZE,
            IDC_B_RATE, IDC_B_SIZE, buffer);
    SendMessageA(d.item(IDC_FRAME_OVERHEAD), BM_GETCHECK, 0, 0);
    Write(d.item(IDC_BITRATE), "2124.188", true);
    Write(d.item(IDC_SIZE_KB), "1529947.900", true);
}

int BenchPass()
{
    LiveDialog d;
    const int PASSES = 5000;
    std::vector<double> pass, io;
    for (int i = 0; i < PASSES; ++i) {
        double start = Now();
        PostMessageA(d.dialog, WMU_RECALC, 0, 0);
        d.pump();
        pass.push_back(Now() - start);
        start = Now();
        FieldIoAlone(d);
        d.pump();
        io.push_back(Now() - start);
    }
    double p = Median(pass) * 1e6, f = Median(io) * 1e6;
    std::printf("pass\t%.1f us\tfield I/O alone\t%.1f us\tratio\t%.3f\n", p, f, p / f);
    return 0;
}

double g_lastPass;
int g_passes;
WNDPROC g_proc;

LRESULT CALLBACK TimePasses(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = CallWindowProcA(g_proc, window, message, wParam, lParam);
    if (message == WMU_RECALC) {
        g_lastPass = Now();
        ++g_passes;
    }
    return result;
}

bool Exists(const char *path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Waits for messages or for a file to appear, handling messages meanwhile.
double WaitForFile(LiveDialog &d, const char *path)
{
    while (!Exists(path)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        d.pump();
    }
    return Now();
}

// The keystrokes come from outside (scripts/bench runs xdotool), which marks
// their start and end with the files <flags>.start and <flags>.done.
int BenchTyping(const char *flags)
{
    LiveDialog d;
    g_proc = (WNDPROC)SetWindowLongPtrA(d.dialog, GWLP_WNDPROC, (LONG_PTR)TimePasses);
    RECT r;
    GetWindowRect(d.item(IDC_FRAMES), &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SetForegroundWindow(d.dialog);
    SetFocus(d.item(IDC_FRAMES));
    SendMessageA(d.item(IDC_FRAMES), EM_SETSEL, 6, 6);
    d.pump();
    g_passes = 0;
    std::printf("ready\n");
    std::fflush(stdout);

    char start[MAX_PATH], done[MAX_PATH];
    std::snprintf(start, sizeof start, "%s.start", flags);
    std::snprintf(done, sizeof done, "%s.done", flags);
    double started = WaitForFile(d, start);
    double delivered = WaitForFile(d, done);
    // The last keystrokes may still be on their way: keep handling messages
    // for a second more (the caret's blinking never leaves the queue quiet).
    while (Now() - delivered < 1.0) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        d.pump();
    }
    double deliver = delivered - started, last = std::max(g_lastPass, delivered) - started;
    std::printf("last pass after %.3f s, keys delivered in %.3f s, ratio %.3f, passes %d\n",
                last, deliver, last / deliver, g_passes);
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "pass") == 0)
        return BenchPass();
    if (argc > 2 && std::strcmp(argv[1], "typing") == 0)
        return BenchTyping(argv[2]);
    std::fprintf(stderr, "usage: bench_dialog pass | typing <flag file prefix>\n");
    return 64;
}
