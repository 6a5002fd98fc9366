// The drop-down entries of the dialog's combo boxes.
#pragma once

#include "calc/platform.h"

// Header of a constant list record; count entries of stride bytes follow it,
// each a zero-ended text padded with zeros.
struct PresetList {
    unsigned char count;
    unsigned char stride;
    unsigned short length; // 4 + count * stride
};

extern const PresetList &PRESETS_SIZE;
extern const PresetList &PRESETS_MULTIPLIER;
extern const PresetList &PRESETS_DIVISOR;
extern const PresetList &PRESETS_FPS;
extern const PresetList &PRESETS_TRACKS;
extern const PresetList &PRESETS_FORMAT;
extern const PresetList &PRESETS_RATE;
extern const PresetList &PRESETS_INTERLEAVE;

// Index of the start-up entry of the size presets ("1529947.9    D5/3").
const int SIZE_PRESET_START = 4;

const char *PresetEntry(const PresetList &list, int index);

// Appends every entry to first and then to second, when there is one.
void FillLists(const PresetList &list, HWND first, HWND second);
