// Where Wine 8 behaves differently from Windows, and the tests skip by name.
#pragma once

#include <windows.h>

inline bool RunningOnWine()
{
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

#define WINE_ENTER_ON_MOUSE_FOCUSED_BUTTON                                                      \
    "Wine 8 sends IDOK for Enter on a push button that got the focus by the mouse; Windows "   \
    "presses the button"
