// Where Wine 8 behaves differently from Windows, and the tests skip by name.
#pragma once

#include "platform/wine.h"

#define WINE_ENTER_ON_MOUSE_FOCUSED_BUTTON                                                      \
    "Wine 8 sends IDOK for Enter on a push button that got the focus by the mouse; Windows "   \
    "presses the button"

// An edit field that is full (no automatic scrolling) refuses a typed
// character, and Wine 8 still sends EN_CHANGE (CBN_EDITCHANGE in a combo box)
// for it; Windows sends nothing. The pass it causes reads unchanged fields.
#define WINE_FULL_EDIT_NOTIFIES "Wine 8 reports a change for a key a full edit field refused"

// Wine 8's edit control fits a paste into a field without automatic scrolling
// by dropping one character at a time and measuring again: 10,000 characters
// keep it busy for minutes. Windows cuts the paste at once.
#define WINE_SLOW_LONG_PASTE                                                                      \
    "Wine 8 takes minutes to fit a 10,000-character paste into a field without auto-scroll"

// Wine 8's GetGuiResources reports 0 GDI and USER objects for every process.
#define WINE_NO_GUI_RESOURCE_COUNTS "Wine 8 reports 0 from GetGuiResources for every process"

// An arrow key at either end of a combo box's list selects nothing new, and
// Wine 8 still reports a selection change; Windows reports none.
#define WINE_LIST_END_NOTIFIES "Wine 8 reports a selection change for an arrow key at a list's end"
