// The program's start-up time stamps, written into the benchmark's shared
// memory; each step keeps its first stamp.
#include <windows.h>

#include "shell/startup_trace.h"

static LONGLONG *g_stamps;

void StartupStamp(StartupStep step)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (!g_stamps) {
        HANDLE memory = OpenFileMappingA(FILE_MAP_WRITE, FALSE, STARTUP_STAMPS_NAME);
        if (!memory)
            return;
        g_stamps = (LONGLONG *)MapViewOfFile(memory, FILE_MAP_WRITE, 0, 0, 0);
        if (!g_stamps)
            return;
    }
    if (!g_stamps[step])
        g_stamps[step] = now.QuadPart;
}
