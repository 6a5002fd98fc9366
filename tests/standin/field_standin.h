// Native stand-in for the window operations the calculation uses, with the
// Win32 names and the behaviour Windows documents for them.
#pragma once

#include <cstdint>

struct StandinControl;
typedef StandinControl *HWND;
typedef unsigned int UINT;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;
typedef int BOOL;
typedef std::uint32_t COLORREF;

#define BM_GETCHECK 0x00F0
#define CB_GETCURSEL 0x0147
#define BST_CHECKED 1

int GetWindowTextA(HWND control, char *text, int maxCount);
BOOL SetWindowTextA(HWND control, const char *text);
UINT IsDlgButtonChecked(HWND dialog, int id);
LRESULT SendMessageA(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
BOOL EnableWindow(HWND control, BOOL enable);
