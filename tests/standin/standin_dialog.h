// The test side of the stand-in: a dialog of controls with the real identifiers,
// and a log of every write the calculation makes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "field_standin.h"

enum class StandinKind { Dialog, Edit, Combo, DropList, Static, Radio, Check };

struct StandinControl {
    int id;
    StandinKind kind;
    std::string text;
    bool enabled = true;
    int check = 0;
    int selection = -1;
};

struct StandinWrite {
    int id;
    std::string text;
    int guardId;       // id of the control in g_writeGuard at the time, or 0
    COLORREF colour;   // g_bitrateColour at the time
    bool enabled;
};

class StandinDialog {
public:
    // Builds the dialog's controls with their start-up enable states and fills
    // g_dialog and g_controls with them.
    StandinDialog();
    ~StandinDialog();

    HWND dialog() { return &dialog_; }
    HWND control(int id);

    std::vector<StandinWrite> writes;
    // Called for every text set on an edit, as its change notification would be.
    std::function<void(HWND)> onEditChange;

private:
    StandinControl dialog_{0, StandinKind::Dialog, ""};
    std::map<int, std::unique_ptr<StandinControl>> controls_;
};

StandinDialog *CurrentStandin();
