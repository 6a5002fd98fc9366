// The case runner's hands on the fields held in memory.
#pragma once

#include "recalc_cases.h"
#include "standin_dialog.h"

// Passes the case runner's field access on to a StandinDialog; the pass itself and the colours
// come from CaseFields.
class StandinFields : public CaseFields {
public:
    StandinDialog dialog;

    HWND handle(int id) override { return dialog.control(id); }
    void setText(int id, const char *text) override { dialog.setText(id, text); }
    std::string text(int id) override { return dialog.text(id); }
    // Changes the one control named, not its partner in a pair of choices, so callers set both.
    void setCheck(int id, bool checked) override { dialog.control(id)->check = checked; }
    void selectFormat(int id, int index) override { dialog.control(id)->selection = index; }
    void enable(int id, bool enabled) override { dialog.control(id)->enabled = enabled; }
    bool enabled(int id) override { return dialog.control(id)->enabled; }
};
