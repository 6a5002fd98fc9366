// The recalculation pass over the dialog's controls: reads the fields the
// choices make inputs, computes, and writes every result back.
#pragma once

#include "core/calculation.h"
#include "shell/control_table.h"

extern SizeSource g_sizeSource;
// The field the pass is writing while it writes a result, else 0; the dialog
// ignores change notifications from it.
extern HWND g_writeGuard;
extern COLORREF g_bitrateColour;
extern COLORREF g_sizeColour;

// trigger: the control whose change caused the pass, or 0.
Results Recalculate(HWND trigger);
