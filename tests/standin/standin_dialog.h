// The test side of the fields held in memory: the dialog's fields with a log
// of every write the calculation makes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "calc/control_table.h"

struct StandinWrite {
    int id;
    std::string text;
    int guardId;       // id of the control in g_writeGuard at the time, or 0
    COLORREF colour;   // g_bitrateColour at the time
    bool enabled;
};

class StandinDialog {
public:
    // Builds the dialog's fields with their start-up enable states, fills
    // g_dialog and g_controls with them, and starts the log.
    StandinDialog();
    ~StandinDialog();

    HWND dialog() { return g_dialog; }
    // Throws for an identifier the dialog has no field for.
    HWND control(int id);
    std::string text(int id) { return MemoryFieldText(control(id)); }
    void setText(int id, const std::string &text) { SetMemoryFieldText(control(id), text.c_str()); }

    std::vector<StandinWrite> writes;
    // Called for every text set on an edit, as its change notification would be.
    std::function<void(HWND)> onEditChange;
};
