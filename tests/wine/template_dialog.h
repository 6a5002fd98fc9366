// The real dialog template, opened with a procedure that does nothing, so the
// dialog's pass can be driven over the real controls.
#pragma once

#include <string>

#include "recalc_cases.h"
#include "shell/control_table.h"
#include "shell/recalculation.h"

class TemplateDialog : public CaseFields {
public:
    TemplateDialog();
    ~TemplateDialog() override;

    HWND dialog;

    HWND handle(int id) { return GetDlgItem(dialog, id); }
    void resetState() override;
    Results pass(int triggerId) override { return Recalculate(triggerId ? handle(triggerId) : nullptr); }
    unsigned bitrateColour() override { return g_bitrateColour; }
    unsigned sizeColour() override { return g_sizeColour; }
    void setText(int id, const char *text) override;
    std::string text(int id) override;
    void setCheck(int id, bool checked) override;
    void selectFormat(int id, int index) override;
    void enable(int id, bool enabled) override { EnableWindow(handle(id), enabled); }
    bool enabled(int id) override { return IsWindowEnabled(handle(id)) != 0; }
};

// Text of any window of this process, of any length.
std::string WindowText(HWND window);
