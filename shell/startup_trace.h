// Time stamps of the start-up steps. Only the benchmark's own build of the
// program (ONDREL_STARTUP_TRACE) takes them; in the program they are nothing.
#pragma once

// In the order in which start-up normally reaches them.
enum StartupStep {
    STAMP_LAUNCH,          // taken by the benchmark, before it creates the process
    STAMP_ENTRY,
    STAMP_INIT_DIALOG,     // the dialog and its controls exist
    STAMP_ICON,
    STAMP_SYSTEM_MENU,
    STAMP_CONTROL_TABLE,
    STAMP_FONT_HEIGHT,
    STAMP_FONT_CREATED,
    STAMP_FONT_SET,
    STAMP_LISTS,
    STAMP_RADIOS,
    STAMP_SIZE_EDITS,
    STAMP_GUARD,
    STAMP_START_POSTED,    // WM_INITDIALOG returns
    STAMP_SHOWN,           // first WM_SHOWWINDOW
    STAMP_START,
    STAMP_START_DONE,
    STAMP_PASS,
    STAMP_CAPTION,
    STAMP_PASS_DONE,
    STAMP_RESULT_SEEN,     // taken by the benchmark, when it reads the bit rate
    STAMP_COUNT
};

// The shared memory the benchmark creates: one QueryPerformanceCounter value
// per step, 0 for a step not reached.
#define STARTUP_STAMPS_NAME "OndrelStartupStamps"

#ifdef ONDREL_STARTUP_TRACE
void StartupStamp(StartupStep step);
#define STARTUP_STAMP(step) StartupStamp(step)
#else
#define STARTUP_STAMP(step) ((void)0)
#endif
