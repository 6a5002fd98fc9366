// The table of control handles, filled once at start-up, and the audio group view over it.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "core/control_ids.h"

struct ControlEntry {
    HWND handle;
    unsigned short id;
};

// Positions in g_controls. Two runs are addressed as blocks: the semibold font
// goes to CI_BITRATE_LABEL..CI_A_IL_GROUP, and each audio group is seven
// consecutive entries.
enum ControlIndex {
    CI_SIZE_PRESET, CI_SIZE_MUL, CI_SIZE_DIV, CI_SIZE_KB,
    CI_BITRATE_LABEL, CI_BITRATE,
    CI_VIDEO_GROUP, CI_B_GROUP, CI_A_GROUP, CI_B_IL_GROUP, CI_A_IL_GROUP,
    CI_FPS, CI_HOURS, CI_MINUTES, CI_SECONDS, CI_FRAMES,
    CI_A_TRACKS, CI_A_FORMAT, CI_A_RATE, CI_A_SIZE, CI_A_BY_SIZE, CI_A_IL_FRAMES, CI_A_IL_DELAY,
    CI_B_TRACKS, CI_B_FORMAT, CI_B_RATE, CI_B_SIZE, CI_B_BY_SIZE, CI_B_IL_FRAMES, CI_B_IL_DELAY,
    CI_FRAME_OVERHEAD,
    CI_COUNT
};

const int CI_FIRST_SEMIBOLD = CI_BITRATE_LABEL;
const int CI_LAST_SEMIBOLD = CI_A_IL_GROUP;

extern ControlEntry g_controls[CI_COUNT];
extern HWND g_dialog;

// An audio group: the first of its seven entries; members are reached by position.
typedef const ControlEntry *AudioGroup;

enum AudioMember {
    AG_TRACKS, AG_FORMAT, AG_RATE, AG_SIZE, AG_BY_SIZE, AG_IL_FRAMES, AG_IL_DELAY
};

inline AudioGroup AudioGroupA() { return &g_controls[CI_A_TRACKS]; }
inline AudioGroup AudioGroupB() { return &g_controls[CI_B_TRACKS]; }

inline HWND Control(ControlIndex index) { return g_controls[index].handle; }

// The handle of the control with this identifier, or 0 when it is not in the table.
HWND ControlById(int id);
// The identifier of the control with this handle, or 0.
int IdOfControl(HWND control);
