// State and messages of the dialog shell.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "core/control_ids.h"
#include "core/preset_lists.h"

// Private messages of the dialog and of the audio size edits.
const UINT WMU_START = WM_APP + 1;    // to the dialog: place the focus, run the first pass
const UINT WMU_RECALC = WM_APP + 2;   // to the dialog: wParam is the trigger control or 0
const UINT WMU_PICKFILE = WM_APP + 3; // to an audio size edit: fill it from a file

extern HINSTANCE g_instance;
extern HMENU g_sysMenu;
extern HFONT g_font;
extern char g_caption[];
extern WNDPROC g_originalEditProc;

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Start-up, on WM_INITDIALOG and on WMU_START.
void OnInitDialog(HWND dialog);
void OnStart(HWND dialog);

// Codec mode.
void SwitchToXvid();
void SwitchToDivx();
void ToggleMode();

// Appends every entry to first and then to second, when there is one.
void FillLists(const PresetList &list, HWND first, HWND second);

// Under Wine, the fields whose text is wider than the field.
void GuardOverfullEdits();
LRESULT CALLBACK OverfullEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

// The audio size edits and the file pick.
LRESULT CALLBACK AudioSizeEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
void PickAudioFile(HWND edit);
void ShowFileSize(HWND edit, const wchar_t *path);
