// The handles of the dialog's fields, found once at start-up.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "core/control_ids.h"
#include "core/field_table.h"

// By the field table's order; 0 for the mode items, which are no controls.
extern HWND g_fields[FIELD_COUNT];
extern HWND g_dialog;

// Finds every field of the dialog.
void FindControls(HWND dialog);

// The handle of the field with this identifier, or 0 when it is none.
HWND Control(int id);
// The identifier of the field with this handle, or 0.
int IdOfControl(HWND control);

// The labels and group boxes that get the semibold font, with the bit rate.
const int SEMIBOLD_COUNT = 7;
extern const int SEMIBOLD_IDS[SEMIBOLD_COUNT];
