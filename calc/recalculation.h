// The recalculation pass: reads the input fields, derives every result, writes it back.
#pragma once

#include "calc/control_table.h"

enum SizeSource {
    SIZE_FROM_PRESETS, // preset x multiplier / divisor, written into the target-size field
    SIZE_TYPED         // whatever the user typed into the target-size field
};

const COLORREF COLOUR_OK = 0x00C00000;  // blue
const COLORREF COLOUR_BAD = 0x000000F0; // red

extern SizeSource g_sizeSource;
extern HWND g_writeGuard;
extern COLORREF g_bitrateColour;
extern COLORREF g_sizeColour;

// What one pass computed: length in seconds and frames, audio groups (KB),
// target size (KB), video bit rate (kbps) and frame overhead (KB).
struct PassValues {
    double T, N, A, B, S, V, O;
};

// trigger: the control whose change caused the pass, or 0.
PassValues Recalculate(HWND trigger);
double ComputeAudioGroup(AudioGroup group, double T, double N, double F);

// The target size (KB) at which a pass with the length, audio and overhead of
// this one would give the bit rate V: the pass's bit rate step, solved for S.
double SizeForBitrate(double V, const PassValues &pass);
