// The drop-down entries of the dialog's combo boxes.
#pragma once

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

// The lists by name, for tables that must be constant data.
enum PresetListName {
    LIST_NONE, LIST_SIZE, LIST_MULTIPLIER, LIST_DIVISOR, LIST_FPS, LIST_TRACKS, LIST_FORMAT,
    LIST_RATE, LIST_INTERLEAVE
};
// 0 for LIST_NONE.
const PresetList *PresetListNamed(PresetListName name);

// The start-up value of each combo box is one of its list's entries.
const int START_SIZE = 4;        // "1529947.9    D5/3"
const int START_MULTIPLIER = 0;  // "1"
const int START_DIVISOR = 0;     // "1"
const int START_FPS = 7;         // "25.000"
const int START_TRACKS_A = 1;    // "1"
const int START_TRACKS_B = 0;    // "0"
const int START_FORMAT = 2;      // " AC3"
const int START_RATE = 7;        // "192"
const int START_INTERLEAVE = 0;  // "1"

const char *PresetEntry(const PresetList &list, int index);
